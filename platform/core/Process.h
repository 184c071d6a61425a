#pragma once
// A child process of the program's own (the simulated instrument, a test's
// helper): started with its arguments and environment additions, its
// output read a line at a time with a time-out, stopped by signal and
// reaped with a bounded wait. Only the process this object started is ever
// signalled, by its own id.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class ChildProcess {
public:
    ChildProcess() = default;
    // A child still running is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program (a path) with args; env entries are added to (or
    // replace in) the program's environment. Its input is a pipe that stays
    // open while this object lives, its output a pipe read by ReadLine, its
    // error output the program's own. False (with error) when it cannot
    // start.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& env = {}, std::string* error = nullptr);
    // The next line of its output without the line end; false when none came
    // within timeoutMs or the output ended.
    bool ReadLine(std::string& line, int timeoutMs);
    // Sends signal (e.g. SIGKILL, SIGTERM) to the child; false when it is not running.
    bool Signal(int signal);
    // Waits up to timeoutMs for the child to end: its exit status (the signal
    // number + 128 when a signal ended it), -1 on time-out.
    int Wait(int timeoutMs);
    bool IsRunning();
    int Pid() const { return m_pid; }
    // Closes the child's input: a child that reads it sees its end.
    void CloseInput();

private:
    int m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_pending; // output read past the last line handed out
    int m_status = -1;
};

} // namespace platform
