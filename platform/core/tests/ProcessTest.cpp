/*
 * Runs real shell children and checks what the parent can see of them: output line by line, exit
 * status, signals and a failed start. The tests that start a child read its output before they
 * wait for its end.
 */
#include "platform/core/Process.h"

#include <gtest/gtest.h>

#include <csignal>

using platform::ChildProcess;

TEST(ChildProcess, OutputLinesEnvironmentAndExitStatus)
{
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "echo first; echo \"$KX_PROCESS_TEST\"; exit 3"},
                            {{"KX_PROCESS_TEST", "given"}}, &error))
        << error;
    std::string line;
    ASSERT_TRUE(child.ReadLine(line, 20000));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(child.ReadLine(line, 20000));
    EXPECT_EQ(line, "given");
    EXPECT_FALSE(child.ReadLine(line, 20000)) << "the output ended";
    EXPECT_EQ(child.Wait(20000), 3);
    EXPECT_FALSE(child.IsRunning());
    EXPECT_FALSE(child.Signal(SIGTERM)) << "nothing to signal once it ended";
}

TEST(ChildProcess, AKilledChildIsReapedAndSaysSo)
{
    ChildProcess child;
    // exec puts sleep in the shell's own process, so the kill below ends the one process there is
    // and leaves no sleeper behind.
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "echo ready; exec sleep 600"}));
    std::string line;
    ASSERT_TRUE(child.ReadLine(line, 20000));
    EXPECT_EQ(child.Wait(50), -1) << "still running";
    std::string none;
    EXPECT_FALSE(child.ReadLine(none, 50)) << "no line within the time-out";
    EXPECT_TRUE(child.Signal(SIGKILL));
    // A child ended by a signal reports 128 plus the signal number: SIGKILL is 9, so 137.
    EXPECT_EQ(child.Wait(20000), 128 + SIGKILL);
}

TEST(ChildProcess, AProgramThatIsNotThereDoesNotStart)
{
    ChildProcess child;
    std::string error;
    EXPECT_FALSE(child.Start("/nonexistent/program", {}, {}, &error));
    EXPECT_NE(error.find("/nonexistent/program"), std::string::npos);
}
