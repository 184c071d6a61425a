// The channel display page: held highest and lowest values, the unit choice,
// the conversion forms; the conversion pages and the time correction page.

#include <gtest/gtest.h>

#include <QWidget>

#include "DialogTestSupport.h"
#include "framework/Amp.h"
#include "framework/AmpInf.h"
#include "framework/Device.h"
#include "framework/dialogs/AmpDispDataDlg.h"
#include "framework/dialogs/AmpSetDlg.h"
#include "framework/dialogs/ConfirmDlg.h"
#include "framework/dialogs/DevSetDlg.h"
#include "framework/dialogs/PhysConvABDlg.h"
#include "framework/dialogs/PhysConvInOutDlg.h"
#include "framework/dialogs/RevisionValDlg.h"
#include "testing/fakes/FakeDevice.h"

using platform::ControlKind;

namespace {

// A channel window holding only the display page.
struct Host : CAmpSetDlg {
    Host() : CAmpSetDlg(4200, nullptr) {}
    // As a member, the page is built after the window's base part and destroyed before it, so the
    // pointer it gets here stays good for its whole life.
    CAmpDispDataDlg display{this};
    bool OnInitDialog() override
    {
        // The window's own setup runs first, then the page is created inside it, and only the
        // created page is handed over as the window's display.
        CAmpSetDlg::OnInitDialog();
        display.Create(this);
        SetDisplay(&display);
        return false;
    }
    // Replaces the window's own controls with one static, so the display page is the only working
    // content.
    void OnCreateControls() override { AddControl(1, ControlKind::Static); }
};

// A channel and its window with the display page, made for each test.
class DisplayPage : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a window that could
    // not be created.
    void SetUp() override { ASSERT_EQ(host.Create(&channel, 1, nullptr, 0, nullptr), 1); }
    // Declared before host, hence destroyed after it: the window holding &channel never outlives
    // the channel.
    CAmp channel{1};
    Host host;
    CAmpDispDataDlg& page = host.display;
};

// Shows value and waits until the page has taken it.
void Show(CAmpDispDataDlg& page, double value)
{
    page.DispValue(value);
    // With a conversion on, the shown value differs from the one sent, so the wait ends at once
    // and only Settle() gives the page time. A timeout is not reported here; the caller's
    // expectations catch it.
    dialogtest::WaitFor([&] { return page.GetShownValue() == value || page.IsConversionOn(); }, 2000);
    dialogtest::Settle();
}

TEST_F(DisplayPage, HeldValuesStartAtTheFirstValueAndWidenAfterwards)
{
    Show(page, 4.0);
    EXPECT_EQ(page.GetHeldMax(), 4.0);
    EXPECT_EQ(page.GetHeldMin(), 4.0);
    Show(page, 6.5);
    Show(page, -1.25);
    EXPECT_EQ(page.GetHeldMax(), 6.5);
    EXPECT_EQ(page.GetHeldMin(), -1.25);
    // Read-outs are right-aligned in 12 characters with four decimals: six spaces before "6.5000",
    // five before "-1.2500".
    EXPECT_EQ(page.GetText(CAmpDispDataDlg::IDC_HELD_MAX), "      6.5000");
    EXPECT_EQ(page.GetText(CAmpDispDataDlg::IDC_HELD_MIN), "     -1.2500");
    // A value equal to the held maximum leaves its read-out alone.
    page.SetText(CAmpDispDataDlg::IDC_HELD_MAX, "untouched");
    Show(page, 6.5);
    EXPECT_EQ(page.GetText(CAmpDispDataDlg::IDC_HELD_MAX), "untouched");
    // The input read-out has moved on from -1.2500, which proves the value arrived and that the
    // maximum was left alone on purpose.
    EXPECT_EQ(page.GetText(CAmpDispDataDlg::IDC_INPUT_VALUE), "      6.5000");
    // "Clear": the next value is both again.
    page.Fire(CAmpDispDataDlg::IDC_CLEAR, platform::Notify::Clicked);
    // 2.0 lies between the held -1.25 and 6.5, so without the clear it would change neither of
    // them.
    Show(page, 2.0);
    EXPECT_EQ(page.GetHeldMax(), 2.0);
    EXPECT_EQ(page.GetHeldMin(), 2.0);
    // The indicator shows the same.
    ASSERT_NE(page.GetIndicator(), nullptr);
    EXPECT_EQ(page.GetIndicator()->GetValue(), 2.0);
    EXPECT_EQ(page.GetIndicator()->GetHeldMax(), 2.0);
    dialogtest::Shot(host.Widget(), "amp_display_data");
}

// The page is never created as a window: SetData and the unit getters work from the record alone.
// With the conversion on, code 9 decides the unit text, not the "kgf" stored beside it.
TEST(AmpDispDataDlg, ConversionOffShowsTheStandardUnitWhateverTheRecordHeld)
{
    CAmp channel(1);
    AMP_INF inf;
    inf.SetUserScaleOn(0);
    inf.SetUnitCode(9); // N
    inf.SetUserUnit("kgf");
    CAmpDispDataDlg page;
    page.SetData(&inf);
    EXPECT_EQ(page.GetUnitCode(), 0);
    inf.SetUserScaleOn(1);
    page.SetData(&inf);
    EXPECT_EQ(page.GetUnitCode(), 9);
    EXPECT_EQ(page.GetUnitText(), "N");
}

// Unit code -1 stands for a unit outside the list: nothing is selected, and the text itself
// carries the unit to the label and back into the record.
TEST_F(DisplayPage, AUserUnitThatMatchesNoEntryStaysTyped)
{
    AMP_INF inf;
    inf.SetUserScaleOn(1);
    inf.SetUnitCode(-1);
    inf.SetUserUnit("rpm");
    page.SetData(&inf);
    EXPECT_EQ(page.GetCurSel(CAmpDispDataDlg::IDC_UNIT), -1);
    EXPECT_EQ(page.GetText(CAmpDispDataDlg::IDC_UNIT), "rpm");
    EXPECT_EQ(page.GetText(CAmpDispDataDlg::IDC_UNIT_LABEL), "[rpm]");
    // Back into the record unchanged; an entry's text chooses that entry.
    AMP_INF out;
    page.GetData(&out);
    EXPECT_EQ(out.GetUnitCode(), -1);
    EXPECT_EQ(out.GetUserUnit(), "rpm");
    page.SetText(CAmpDispDataDlg::IDC_UNIT, "averylongunitname");
    page.GetData(&out);
    EXPECT_EQ(out.GetUserUnit(), "averylong"); // 9 characters fit the record
}

// The points (0, 5) and (10, 25) give a gain of (25 - 5) / (10 - 0) = 2 and an offset of 5, so an
// input of 5 shows as 2 * 5 + 5 = 15.
TEST_F(DisplayPage, TwoPointsConvertTheLiveValueAndTheGradientFollows)
{
    AMP_INF inf;
    inf.SetUserScaleOn(1);
    inf.SetUserScaleMode(0);
    inf.SetX1(10.0); // input at the maximum
    inf.SetX2(0.0);  // input at the minimum
    inf.SetY1(25.0); // output at the maximum
    inf.SetY2(5.0);  // output at the minimum
    page.SetData(&inf);
    EXPECT_TRUE(page.GetInOutPage()->IsChildVisible());
    EXPECT_FALSE(page.GetABPage()->IsChildVisible());
    // Waits for the converted value itself, because Show() does not wait for it while a conversion
    // is on.
    page.DispValue(5.0);
    ASSERT_TRUE(dialogtest::WaitFor([&] { return page.GetShownValue() == 15.0; }));
    AMP_INF out;
    page.GetData(&out);
    EXPECT_DOUBLE_EQ(out.GetUserGain(), 2.0);
    EXPECT_DOUBLE_EQ(out.GetUserOffset(), 5.0);
    // The gradient form: the two points follow it.
    page.SetCurSel(CAmpDispDataDlg::IDC_CONVERSION_TYPE, 1);
    page.Fire(CAmpDispDataDlg::IDC_CONVERSION_TYPE, platform::Notify::SelChange);
    EXPECT_TRUE(page.GetABPage()->IsChildVisible());
    // Gradient 3 and offset 1.
    page.GetABPage()->SetData(3.0, 1.0);
    page.GetData(&out);
    EXPECT_EQ(out.GetUserScaleMode(), 1);
    // Whichever two points the page derived, they must lie on y = 3x + 1, so converting 2 through
    // them gives 7. The check does not depend on which points were picked.
    EXPECT_DOUBLE_EQ(channel.UserConversion(out.GetX1(), out.GetX2(), out.GetY1(), out.GetY2(), 2.0), 7.0);
}

TEST(PhysConvABDlg, ANumberWithTrailingCharactersIsRefusedAndFocused)
{
    platform::Dialog host("host");
    host.Create();
    // Qt gives keyboard focus only to visible widgets, and the test asks below which field has it.
    host.Widget()->show();
    CPhysConvABDlg page;
    ASSERT_TRUE(page.Create(&host));
    page.SetData(1.25, -3.0);
    double a = 0, b = 0;
    ASSERT_EQ(page.GetData(a, b), 1);
    EXPECT_EQ(a, 1.25);
    EXPECT_EQ(b, -3.0);
    page.SetText(CPhysConvABDlg::IDC_A, "1.5x");
    // 99 is in neither field, so finding it in a afterwards shows that a refused read leaves a
    // unwritten.
    a = b = 99;
    EXPECT_EQ(page.GetData(a, b), 0);
    EXPECT_EQ(a, 99);
    EXPECT_EQ(page.GetFocusId(), CPhysConvABDlg::IDC_A);
    dialogtest::Shot(page.Widget(), "physconv_ab");
    // A holds a plain number again, so this refusal and the focus can only come from B.
    page.SetText(CPhysConvABDlg::IDC_A, "2");
    page.SetText(CPhysConvABDlg::IDC_B, "b");
    EXPECT_EQ(page.GetData(a, b), 0);
    EXPECT_EQ(page.GetFocusId(), CPhysConvABDlg::IDC_B);
}

// Unlike the gradient page, which refuses "1.5x", this page reads the leading number and ignores
// the rest: "4.5 volts" gives 4.5. SetData and GetData both take input minimum, input maximum,
// output minimum, output maximum.
TEST(PhysConvInOutDlg, EachFieldTakesTheNumberItStartsWith)
{
    CPhysConvInOutDlg page;
    ASSERT_TRUE(page.Create(nullptr));
    page.SetData(0.0, 10.0, 1.0, 2.0);
    EXPECT_EQ(page.GetText(CPhysConvInOutDlg::IDC_IN_MAX), "     10.0000");
    page.SetText(CPhysConvInOutDlg::IDC_OUT_MAX, "4.5 volts");
    double inMin, inMax, outMin, outMax;
    page.GetData(inMin, inMax, outMin, outMax);
    EXPECT_EQ(outMax, 4.5);
    dialogtest::Shot(page.Widget(), "physconv_inout");
    EXPECT_EQ(inMax, 10.0);
}

// A device settings window hosting the time correction page.
struct RevisionHost : CDevSetDlg {
    RevisionHost() : CDevSetDlg(4300, nullptr) {}
    void OnCreateControls() override { AddControl(1, ControlKind::Static); }
};

// Despite its name, GetSamplingRate() gives the time between samples in microseconds: at 1000, 250
// samples last 0.25 s.
struct SampledDevice : FakeDevice {
    uint32_t period = 1000;
    uint32_t GetSamplingRate() override { return period; }
};

TEST(RevisionValDlg, UnitsAndValuesForAMillisecondPeriod)
{
    SampledDevice device;
    device.SetOpenModeForTest(2); // the correction counts for an analysed recording
    device.SetTimeRevisionValue(250);
    device.SetTimeRevisionUnit(CRevisionValDlg::kSeconds);
    RevisionHost host;
    // The callback captures nothing, so the list it fills has to be static. It then survives a
    // repeated run of the test, hence the clear().
    static std::vector<uint32_t> codes;
    codes.clear();
    host.SetCallBackFunc([](uint32_t code, int32_t, void*) {
        codes.push_back(code);
        return 1;
    }, nullptr);
    ASSERT_EQ(host.Create(&device, nullptr, 0, nullptr), 1);
    CRevisionValDlg page(&host);
    ASSERT_TRUE(page.Create(&host));
    // No microseconds for a whole millisecond period.
    ASSERT_EQ(page.GetCount(CRevisionValDlg::IDC_UNIT), 3);
    EXPECT_EQ(page.GetItemText(CRevisionValDlg::IDC_UNIT, 2), "ms");
    EXPECT_EQ(page.GetText(CRevisionValDlg::IDC_VALUE), "0.250000");
    dialogtest::Shot(page.Widget(), "time_correction");
    // The unit is an argument here, so the text can be had in milliseconds while the page stays on
    // seconds.
    EXPECT_EQ(page.ValToStr(250, CRevisionValDlg::kMilliseconds), "250.000");
    // Up one second: 1.25 s is 1250 samples.
    page.OnSpin(-1);
    EXPECT_EQ(page.GetValue(), 1250);
    EXPECT_EQ(page.GetText(CRevisionValDlg::IDC_VALUE), "1.250000");
    EXPECT_TRUE(page.IsModified());
    page.ApplyRevision();
    EXPECT_EQ(device.GetTimeRevisionValue(), 1250);
    EXPECT_EQ(device.GetTimeRevisionUnit(), CRevisionValDlg::kSeconds);
    // Comparing the whole list shows that applying reported once, and that creating the window and
    // spinning reported nothing.
    EXPECT_EQ(codes, std::vector<uint32_t>{23});
    EXPECT_FALSE(page.IsModified());
}

// One second is 1000 samples here, so the step would lead to 250 - 1000 = -750. The page keeps 250
// rather than stopping at zero.
TEST(RevisionValDlg, SpinStepsThatWouldGoNegativeKeepTheValue)
{
    SampledDevice device;
    device.SetOpenModeForTest(2); // the correction counts for an analysed recording
    device.SetTimeRevisionValue(250);
    device.SetTimeRevisionUnit(CRevisionValDlg::kSeconds);
    RevisionHost host;
    ASSERT_EQ(host.Create(&device, nullptr, 0, nullptr), 1);
    CRevisionValDlg page(&host);
    ASSERT_TRUE(page.Create(&host));
    page.OnSpin(+1); // 0.25 - 1 s
    EXPECT_EQ(page.GetValue(), 250);
    EXPECT_EQ(page.GetText(CRevisionValDlg::IDC_VALUE), "0.250000");
}

TEST(RevisionValDlg, ConversionsOfEachUnitAndAPeriodOfZero)
{
    SampledDevice device;
    RevisionHost host;
    ASSERT_EQ(host.Create(&device, nullptr, 0, nullptr), 1);
    CRevisionValDlg page(&host);
    struct Row {
        const char* text;
        int unit;
        int32_t samples;
    };
    // Times are cut down to whole samples: 250.9 ms gives 250, and 249999 us / 1000 gives 249. A
    // fraction of a point, a negative number or trailing characters give -1.
    const Row rows[] = {{"250", CRevisionValDlg::kPoints, 250},          {"1.5", CRevisionValDlg::kPoints, -1},
                        {"0.25", CRevisionValDlg::kSeconds, 250},        {"250.9", CRevisionValDlg::kMilliseconds, 250},
                        {"249999", CRevisionValDlg::kMicroseconds, 249}, {"-3", CRevisionValDlg::kPoints, -1},
                        {"12x", CRevisionValDlg::kSeconds, -1}};
    for (const Row& r : rows)
        EXPECT_EQ(page.StrToVal(r.text, r.unit), r.samples) << r.text;
    // Rounds a time in microseconds down to a multiple of the period: 2500 holds two whole periods
    // of 1000.
    EXPECT_EQ(page.AdjustTimeVal(2500), 2000);
    // Without a sampling period no time converts: nothing is divided by zero.
    device.period = 0;
    // A fresh page is made after the period changes, so the result does not hang on when a page
    // reads it.
    CRevisionValDlg zero(&host);
    EXPECT_EQ(zero.StrToVal("0.25", CRevisionValDlg::kSeconds), -1);
    // Points are already samples and need no period, so they still convert; the time below comes
    // back unadjusted.
    EXPECT_EQ(zero.StrToVal("7", CRevisionValDlg::kPoints), 7);
    EXPECT_EQ(zero.AdjustTimeVal(2500), 2500);
}

TEST(RevisionValDlg, MicrosecondStepOfOneGivesTheSampleBelow)
{
    SampledDevice device;
    device.period = 1001; // not a whole millisecond: microseconds are offered
    device.SetOpenModeForTest(2);
    device.SetTimeRevisionValue(250);
    device.SetTimeRevisionUnit(CRevisionValDlg::kMicroseconds);
    RevisionHost host;
    ASSERT_EQ(host.Create(&device, nullptr, 0, nullptr), 1);
    CRevisionValDlg page(&host);
    ASSERT_TRUE(page.Create(&host));
    ASSERT_EQ(page.GetCount(CRevisionValDlg::IDC_UNIT), 4);
    // 250 samples * 1001 us = 250250 us, shown without decimals.
    EXPECT_EQ(page.GetText(CRevisionValDlg::IDC_VALUE), "250250");
    page.OnSpin(+1); // 250249 us is still 250 samples: one sample down instead
    // 250249 / 1001 is just under 250, and cut down to whole samples that is 249.
    EXPECT_EQ(page.GetValue(), 249);
}

} // namespace
