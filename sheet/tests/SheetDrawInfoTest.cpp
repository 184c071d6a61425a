// The plug-in sheet's drawing context: defaults and channel visibility.
#include "sheet/SheetDrawInfo.h"

#include <gtest/gtest.h>

#include <memory>

TEST(SheetDrawInfo, ChannelsAreShownUnlessSetOtherwise)
{
    CSheetDrawInfo info;
    // Asked before any channel has been set, so the answer has to come from the default.
    EXPECT_EQ(info.GetChannelVisible(5), 1);
    info.SetChannelVisible(3, 0);
    EXPECT_EQ(info.GetChannelVisible(1), 1);
    EXPECT_EQ(info.GetChannelVisible(2), 1);
    // Hiding channel 3 leaves 1 and 2 below it, and 4 above it, shown though none of them was ever
    // set.
    EXPECT_EQ(info.GetChannelVisible(3), 0);
    EXPECT_EQ(info.GetChannelVisible(4), 1);
    info.SetChannelVisible(0, 0);
    // Numbers below 1 name no channel: hiding 0 still reads back as shown, and hiding -4 merely
    // has to return.
    info.SetChannelVisible(-4, 0);
    EXPECT_EQ(info.GetChannelVisible(0), 1);
}

TEST(SheetDrawInfo, DefaultsAndBorrowedFonts)
{
    platform::Font font;
    // Differs from the default height of 12, and the font is declared outside the block so that it
    // can be read after the context is destroyed.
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

TEST(SheetDrawInfo, ACopyTakesEveryValueAndOwnsOnlyItsOwnFont)
{
    platform::Font lent;
    lent.height = 17;
    // Held on the heap so that it can be destroyed before the copies are examined.
    auto original = std::make_unique<CSheetDrawInfo>();
    original->SetChannelVisible(2, 0);
    original->SetDispStartPosition(3976);
    original->SetDispCount(1024);
    original->SetDCursolPosition(4000);
    original->SetSamplingSpan(250);
    original->SetDispMode(SHEET_DISP_ANALYSIS);
    original->SetTitleBarVisible(1);
    const CSheetDrawInfo copy(*original);
    CSheetDrawInfo assigned;
    // The target starts with a lent font, so a height of 12 rather than 17 below shows that
    // assignment replaced it.
    assigned.SetMediumFont(&lent);
    assigned = *original;
    original.reset(); // the copies' fonts outlive the original's
    for (const CSheetDrawInfo* c : {&copy, static_cast<const CSheetDrawInfo*>(&assigned)}) {
        ASSERT_NE(c->GetMediumFont(), nullptr);
        EXPECT_EQ(c->GetMediumFont()->height, 12);
        EXPECT_EQ(c->GetChannelVisible(2), 0);
        EXPECT_EQ(c->GetChannelVisible(1), 1);
        EXPECT_EQ(c->GetDispStartPosition(), 3976);
        EXPECT_EQ(c->GetDispCount(), 1024);
        EXPECT_EQ(c->GetDCursolPosition(), 4000);
        EXPECT_EQ(c->GetSamplingSpan(), 250);
        EXPECT_EQ(c->GetDispMode(), SHEET_DISP_ANALYSIS);
        EXPECT_EQ(c->GetTitleBarVisible(), 1);
    }
    // Two contexts owning one font would both free it, so each copy needs a font of its own.
    EXPECT_NE(copy.GetMediumFont(), assigned.GetMediumFont());

    CSheetDrawInfo borrowing;
    borrowing.SetMediumFont(&lent);
    const CSheetDrawInfo borrowed(borrowing);
    // A lent font is passed on as the same pointer; a copy of the borrower becomes another
    // borrower.
    EXPECT_EQ(borrowed.GetMediumFont(), &lent);
}
