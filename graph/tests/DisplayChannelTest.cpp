// One display channel: its cursor points and the checks of typed limits.
#include <gtest/gtest.h>

#include "graph/DisplayChannel.h"
#include "graph/DisplayChannelSetDlg.h"

TEST(DisplayChannel, CursorPointsOfLineTwoAndOfAnyOther)
{
    CDisplayChannel channel;
    channel.SetChannelCursorPoint(1, platform::Point{10, 20});
    channel.SetChannelCursorPoint(2, platform::Point{30, 40});
    EXPECT_EQ(channel.GetChannelCursorPoint(0), channel.GetChannelCursorPoint(1));
    EXPECT_EQ(channel.GetChannelCursorPoint(7), (platform::Point{10, 20}));
    EXPECT_EQ(channel.GetChannelCursorPoint(2), (platform::Point{30, 40}));
    channel.SetChannelCursorDataHz(2, 12.5);
    EXPECT_EQ(channel.GetChannelCursorDataHz(2), 12.5);
    EXPECT_EQ(channel.GetChannelCursorDataHz(1), 0.0);
    EXPECT_EQ(channel.GetCorsorDataHz(1), -1.0); // no display
    EXPECT_EQ(channel.IsUsed(), 0);
    EXPECT_EQ(channel.SetChannel(4), 4);
    CDisplayChannel copy = channel;
    EXPECT_EQ(copy.GetChannel(), 4);
    EXPECT_EQ(copy.GetChannelCursorPoint(2), (platform::Point{30, 40}));
}

TEST(DisplayChannel, ChecksOfTypedLimits)
{
    struct Case {
        const char* text;
        int basic, format, number, log;
    };
    const Case cases[] = {
        {"123456.1234", 0, 0, 0, 0},  // six integer digits with four decimals
        {"1234567", 0, 1, 1, 1},      // a seventh integer digit
        {"1.23456", 0, 1, 1, 1},      // a fifth decimal
        {"-123456.5", 0, 0, 0, 1},    // the sign is no digit; a log axis takes no negative
        {"1.2.3", 0, 1, 1, 1},
        {"1-2", 1, 1, 1, 1},          // '-' only in front
        {"12a", 2, 1, 2, 1},          // a letter
        {"", 0, 0, 0, 0},
        {"0.0000000000000000000000000001", 0, 1, 1, 1}, // 31 characters
    };
    CDisplayChannel channel;
    for (const Case& c : cases) {
        EXPECT_EQ(CDisplayChannelSetDlg::CheckBasicString(c.text), c.basic) << c.text;
        EXPECT_EQ(CDisplayChannelSetDlg::CheckFormatString(c.text), c.format) << c.text;
        EXPECT_EQ(channel.CheckNumberString(c.text), c.number) << c.text;
        EXPECT_EQ(channel.CheckLogNumberString(c.text), c.log) << c.text;
    }
}
