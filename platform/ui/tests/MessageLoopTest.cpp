/*
 * Raises real stop signals and checks that RunMessageLoop turns them into calls of its stop
 * callback. The callback ends the loop through QCoreApplication::exit, whose code RunMessageLoop
 * returns. A Deadline in each test ends a loop that would otherwise hang.
 */
#include "platform/ui/MessageLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <csignal>
#include <string>
#include <vector>

namespace {

// Ends a loop that never heard its stop.
struct Deadline {
    explicit Deadline(int ms)
    {
        timer.setSingleShot(true);
        // The exit code -99 matches no expected value, so a timeout shows up as a failed check.
        QObject::connect(&timer, &QTimer::timeout, [] { QCoreApplication::exit(-99); });
        timer.start(ms);
    }
    QTimer timer;
};

TEST(MessageLoop, EachStopSignalBecomesACallOnTheLoopsThread)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        Deadline deadline(10000);
        int calls = 0;
        // Runs only once the loop is turning. Raised earlier, the signal could meet its default
        // action and end the process.
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        const int code = platform::RunMessageLoop([&calls] {
            ++calls;
            QCoreApplication::exit(7);
        });
        EXPECT_EQ(code, 7) << "signal " << signal;
        EXPECT_EQ(calls, 1);
    }
}

TEST(MessageLoop, AStopCancelsTheRunningDialogAndComesOnceItsCommandHasReturned)
{
    Deadline deadline(10000);
    // The dialog is the only window: its closing must not end the loop by itself.
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    std::vector<std::string> events;
    QTimer::singleShot(0, [&events] {
        // A question nobody is there to answer.
        QDialog dialog;
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        const int result = dialog.exec();
        events.push_back(result == QDialog::Rejected ? "dialog cancelled" : "dialog accepted");
    });
    const int code = platform::RunMessageLoop([&events] {
        events.push_back("stop");
        QCoreApplication::exit(5);
    });
    // The setting is application-wide, so it is put back before the checks.
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    EXPECT_EQ(code, 5);
    // The dialog's exec must return and its caller finish before the stop callback runs.
    EXPECT_EQ(events, (std::vector<std::string>{"dialog cancelled", "stop"}));
}

} // namespace
