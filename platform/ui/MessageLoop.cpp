#include "platform/ui/MessageLoop.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <array>
#include <memory>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGHUP, SIGINT};

// Write end of the pipe the handler reports through; -1 outside the loop.
volatile sig_atomic_t g_reportFd = -1;

void OnStopSignal(int signal)
{
    // Only async-signal-safe calls here: one byte names the signal.
    const int savedErrno = errno;
    const int fd = g_reportFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// Installs the handlers for the life of the loop and restores what was there.
class StopSignalWatch {
public:
    explicit StopSignalWatch(const std::function<void()>& onStop)
    {
        if (::pipe2(m_fds.data(), O_CLOEXEC | O_NONBLOCK) != 0)
            return; // without the pipe the signals keep their default: the process ends
        m_notifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            unsigned char bytes[64];
            bool any = false;
            while (::read(m_fds[0], bytes, sizeof bytes) > 0)
                any = true;
            if (any)
                StopWhenNoDialogRuns();
        });
        // A dialog that runs (a question, a settings window, a progress window)
        // belongs to a command that has not returned: closing the program
        // under it would free what the command still uses. The dialog is
        // cancelled, as its Escape key would, and the stop waits until the
        // command has returned.
        m_retry.setInterval(100);
        QObject::connect(&m_retry, &QTimer::timeout, [this] { StopWhenNoDialogRuns(); });
        m_onStop = onStop;
        g_reportFd = m_fds[1];
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < kStopSignals.size(); ++i)
            m_installed[i] = ::sigaction(kStopSignals[i], &action, &m_previous[i]) == 0;
    }

    ~StopSignalWatch()
    {
        for (size_t i = 0; i < kStopSignals.size(); ++i)
            if (m_installed[i])
                ::sigaction(kStopSignals[i], &m_previous[i], nullptr);
        g_reportFd = -1;
        m_notifier.reset();
        for (int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }

    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;

private:
    void StopWhenNoDialogRuns()
    {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* modal = QApplication::activeModalWidget();
        if (popup || modal) {
            if (popup)
                popup->close();
            else if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            m_retry.start();
            return;
        }
        m_retry.stop();
        if (m_onStop)
            m_onStop();
    }

    std::function<void()> m_onStop;
    QTimer m_retry;
    std::array<int, 2> m_fds = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::array<struct sigaction, kStopSignals.size()> m_previous = {};
    std::array<bool, kStopSignals.size()> m_installed = {};
};

} // namespace

int RunMessageLoop(const std::function<void()>& onStopSignal)
{
    StopSignalWatch watch(onStopSignal);
    return QApplication::exec();
}

void ProcessPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProcessPendingEventsExceptInput()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform
