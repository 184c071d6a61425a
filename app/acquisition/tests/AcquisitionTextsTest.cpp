// The acquisition window's table texts and the identity notices carry.

#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/DeviceNoticeRelay.h"

#include <gtest/gtest.h>

namespace {

TEST(AcquisitionTexts, TableTextsAreFilledOnlyWithWhatTheyWereGiven)
{
    EXPECT_EQ(FormatText("Device %d: %s", {int64_t(3), std::string("Opened")}), "Device 3: Opened");
    EXPECT_EQ(FormatText("100%% of %u", {int64_t(7)}), "100% of 7");
    // A damaged text never reads what was not given, nor takes a text for a number.
    EXPECT_EQ(FormatText("%d and %d", {int64_t(1)}), "1 and %d");
    EXPECT_EQ(FormatText("%d", {std::string("x")}), "%d");
    EXPECT_EQ(FormatText("%s%", {std::string("a")}), "a%");
    EXPECT_EQ(AcqFormat(IDS_STS_RECORDING_RUN, {int64_t(2), int64_t(5)}), "No2 : Recording : 5th");
}

TEST(AcquisitionTexts, ARelayedNoticeKeepsTheDevicesOwnParameterBesideItsIdentity)
{
    platform::QueueTarget frame;
    DeviceNoticeRelay relay(&frame, 0x0400 + 100, 77);
    EXPECT_TRUE(relay.Post(0x0400 + 100, 8, intptr_t(int32_t(0xFFFF0003)))); // argument -1, slot 3
    EXPECT_TRUE(relay.Post(0x20, 0, 5)); // other messages pass as they are
    auto notice = frame.Pop();
    ASSERT_TRUE(notice);
    EXPECT_EQ(DeviceNoticeRelay::IdentityOf(notice->lParam), 77u);
    EXPECT_EQ(DeviceNoticeRelay::DeviceParamOf(notice->lParam), int32_t(0xFFFF0003));
    auto other = frame.Pop();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->lParam, 5);
}

} // namespace
