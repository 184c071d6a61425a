// The command line: which arguments ask for the usage, and what it says.

#include "app/shell/ProgramUsage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ProgramUsage, OnlyAHelpOptionAsksForTheUsage)
{
    // The option counts at any position tried here, even after the arguments of another option,
    // but only as a whole word: "--helpful" does not match "--help".
    const struct {
        std::vector<const char*> argv;
        bool asks;
    } cases[] = {
        {{"korundex"}, false},
        {{"korundex", "--help"}, true},
        {{"korundex", "-h"}, true},
        {{"korundex", "-platform", "offscreen", "--help"}, true},
        {{"korundex", "-platform", "offscreen"}, false},
        {{"korundex", "--helpful"}, false},
        {{"korundex", "Measure.smp"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AsksForUsage(int(c.argv.size()), c.argv.data()), c.asks) << c.argv.back();
    // With no arguments there is not even a program name, and the null array must not be read.
    EXPECT_FALSE(AsksForUsage(0, nullptr));
}

TEST(ProgramUsage, TheUsageNamesTheProgramAndItsOption)
{
    const std::string text = ProgramUsage("/opt/kx/korundex");
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the usage line.
    EXPECT_EQ(text.rfind("Usage: /opt/kx/korundex [--help]\n", 0), 0u) << text;
    EXPECT_NE(text.find("--help"), std::string::npos);
    EXPECT_NE(text.find("korundex.ini"), std::string::npos);
}

} // namespace
