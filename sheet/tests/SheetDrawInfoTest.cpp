// The plug-in sheet's drawing context: defaults and channel visibility.
#include "sheet/SheetDrawInfo.h"

#include <gtest/gtest.h>

TEST(SheetDrawInfo, ChannelsAreShownUnlessSetOtherwise)
{
    CSheetDrawInfo info;
    EXPECT_EQ(info.GetChannelVisible(5), 1);
    info.SetChannelVisible(3, 0);
    EXPECT_EQ(info.GetChannelVisible(1), 1);
    EXPECT_EQ(info.GetChannelVisible(2), 1);
    EXPECT_EQ(info.GetChannelVisible(3), 0);
    EXPECT_EQ(info.GetChannelVisible(4), 1);
    info.SetChannelVisible(0, 0);
    info.SetChannelVisible(-4, 0);
    EXPECT_EQ(info.GetChannelVisible(0), 1);
}

TEST(SheetDrawInfo, DefaultsAndBorrowedFonts)
{
    platform::Font font;
    font.height = 30;
    {
        CSheetDrawInfo info;
        ASSERT_NE(info.GetMediumFont(), nullptr);
        EXPECT_EQ(info.GetMediumFont()->height, 12);
        EXPECT_EQ(info.GetTitleBarHeight(), 20);
        EXPECT_EQ(info.GetTitleBarBackColor(), 0x404040u);
        EXPECT_EQ(info.GetFrameLineColor(), 0x808080u);
        EXPECT_EQ(info.GetLabelFontColor(), 0xFFFFFFu);
        EXPECT_EQ(info.GetDispMode(), SHEET_DISP_MONITOR);
        info.SetMediumFont(&font);
        EXPECT_EQ(info.GetMediumFont(), &font);
    }
    EXPECT_EQ(font.height, 30) << "a borrowed font outlives the context";
}
