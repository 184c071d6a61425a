/*
 * Starts a child process with pipes on its standard input and output, reads its output by lines
 * and collects its exit status. Start sets up the process id and both pipe ends, which the other
 * methods share. Wait is the one place that reaps the child, and it clears m_pid when it does;
 * IsRunning, Signal and the destructor go through it. A positive m_pid therefore means a child
 * that has not been reaped yet.
 */
#include "platform/core/Process.h"

#include "platform/core/Clock.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

constexpr int kReapAfterKillMs = 10000;

} // namespace

ChildProcess::~ChildProcess()
{
    // Wait(0) first collects a child that has already ended, so the signal goes only to one still
    // running.
    if (m_pid > 0 && Wait(0) < 0) {
        ::kill(m_pid, SIGKILL);
        Wait(kReapAfterKillMs);
    }
    CloseInput();
    if (m_output >= 0)
        ::close(m_output);
}

void ChildProcess::CloseInput()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env, std::string* error)
{
    auto fail = [error](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        return false;
    };
    if (m_pid > 0)
        return fail("already started");
    int in[2];
    int out[2];
    // The child must not inherit the parent's ends: holding the write end of its own input, it
    // would never see that input end. The copies dup2 makes on descriptors 0 and 1 do not carry
    // the flag and so survive the exec.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return fail("pipe");
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return fail("pipe");
    }
    // argv and envp hold pointers into these strings, so argText and envText must not change from
    // here until the spawn. The program's path doubles as the first argument.
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        // An inherited entry is left out when env names the same variable; otherwise the child
        // would get both.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [n, v] : env)
            replaced = replaced || n == name;
        if (!replaced)
            envText.push_back(entry);
    }
    for (const auto& [n, v] : env)
        envText.push_back(n + "=" + v);
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    // program is used as a path; PATH is not searched.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The child's ends are closed on this side whether or not it started. While out[1] stayed open
    // here, reading would never reach the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        // posix_spawn returns its error instead of setting errno, which is where fail looks for
        // it.
        errno = rc;
        return fail("cannot start " + program);
    }
    m_pid = pid;
    m_input = in[1];
    m_output = out[0];
    m_status = -1;
    m_pending.clear();
    return true;
}

bool ChildProcess::ReadLine(std::string& line, int timeoutMs)
{
    const int64_t until = MonotonicMs() + timeoutMs;
    for (;;) {
        // Lines already read are handed out first, so they come even with a time-out of 0 or after
        // the child has ended.
        const size_t nl = m_pending.find('\n');
        if (nl != std::string::npos) {
            line = m_pending.substr(0, nl);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            m_pending.erase(0, nl + 1);
            return true;
        }
        if (m_output < 0)
            return false;
        // Worked out anew each round, so that signals and pieces of a line do not stretch the
        // time-out.
        const int64_t left = until - MonotonicMs();
        if (left <= 0)
            return false;
        pollfd p{m_output, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // the output ended
        // A read may end inside a line; the piece waits in m_pending for the next round or the
        // next call.
        m_pending.append(buffer, size_t(n));
    }
}

bool ChildProcess::Signal(int signal)
{
    // IsRunning reaps a child that has ended and clears m_pid, so an id the system may have given
    // to another process is not signalled.
    if (m_pid <= 0 || !IsRunning())
        return false;
    return ::kill(m_pid, signal) == 0;
}

int ChildProcess::Wait(int timeoutMs)
{
    if (m_pid <= 0)
        return m_status;
    const int64_t until = MonotonicMs() + timeoutMs;
    for (;;) {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child runs, which leads to the time check
        // below.
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            // Exit code 3 gives 3; an end by SIGKILL, signal 9, gives 137.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
            m_pid = -1;
            // Only the input is closed: output the child left in the pipe can still be read.
            CloseInput();
            return m_status;
        }
        // No such child is left to wait for, so the id is forgotten and the stored status
        // returned.
        if (r < 0 && errno != EINTR) {
            m_pid = -1;
            return m_status;
        }
        // Checked after waitpid, so a time-out of 0 still looks once.
        if (MonotonicMs() >= until)
            return -1;
        SleepMs(5);
    }
}

// This can reap the child: after a false answer m_pid is cleared, and Wait gives the stored
// status.
bool ChildProcess::IsRunning() { return m_pid > 0 && Wait(0) < 0; }

} // namespace platform
