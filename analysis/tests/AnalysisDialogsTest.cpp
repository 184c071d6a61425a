// The analysis setting dialogs driven as a user drives them.

#include "analysis/AnalysisChannelSetDlg.h"
#include "analysis/AnalysisDevice.h"
#include "analysis/AnalysisSetDlg.h"
#include "analysis/AnalysisSpectrum.h"
#include "platform/core/MessageTarget.h"
#include "platform/ui/ScriptedUi.h"
#include "testing/fakes/FakeSpectrumDevice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <memory>

namespace {

using Set = CAnalysisSetDlg;
using Ch = CAnalysisChannelSetDlg;
// Start passes this number to Init. Notices looks only at each message's wParam and never compares
// the number itself.
constexpr uint32_t kMessage = platform::WM_USER + 103;

// The channel number scales the angle, so each channel has its own curve: at i = 100 channel 1
// gives sin(1) and channel 3 gives sin(3).
double Sample(int ch, int64_t i) { return std::sin(0.01 * double(i) * ch); }

// Null means either that the id has no control or that the control is of another class than W,
// because qobject_cast checks the real type.
template <class W>
W* Find(platform::Dialog& d, int id)
{
    return qobject_cast<W*>(d.Control(id));
}

// ASSERT_NE returns from this helper only. After a missing button the calling script carries on
// with its next step, and the same holds for Choose and Type.
void Press(platform::Dialog& d, int id)
{
    auto* b = Find<QAbstractButton>(d, id);
    ASSERT_NE(b, nullptr) << id;
    // The click lands six pixels from the left edge at mid height. A check box or radio button
    // answers only on its indicator and label, so the centre of a wide one could miss.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Walks the list with arrow keys instead of setting the index, so the dialog receives the same
// signals as from a user. The text must match an entry that findText can find.
void Choose(platform::Dialog& d, int id, const char* text)
{
    auto* combo = Find<QComboBox>(d, id);
    ASSERT_NE(combo, nullptr) << id;
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text;
    combo->setFocus();
    // The guard stops the loop when the combo refuses to move. An entry more than 40 steps away
    // would also end here and fail the check below.
    for (int guard = 0; combo->currentIndex() != target && guard < 40; ++guard)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentIndex(), target);
}

// Selecting everything first makes the first key replace the old text. Characters go in one by
// one, so any cleaning the dialog does per keystroke runs on each of them; an empty text would
// leave the old one standing.
void Type(platform::Dialog& d, int id, const char* text)
{
    auto* edit = Find<QLineEdit>(d, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A test calls Start, queues its scripts with Expect, and then opens the dialog with ShowSetting,
// which plays the script before it returns. Expect has to come before the call or click that opens
// the dialog.
class AnalysisDialogs : public ::testing::Test {
protected:
    // Called by each test itself and not from SetUp, because the tests differ in the mode they
    // pass as onLine.
    void Start(int onLine)
    {
        ui.Install();
        device = new FakeSpectrumDevice(3, 5000, Sample);
        const ANA_INF inf = ANA_INF::MakeDefault();
        analysis.Init(&owner, kMessage, &inf, onLine);
        analysis.AddDevice(device);
    }
    // A script left in the queue means that an expected dialog never opened. The analysis is
    // reinitialised with nulls before the device is destroyed, since analysis is a member and
    // outlives this call.
    void TearDown() override
    {
        EXPECT_EQ(ui.Remaining(), 0u);
        analysis.Init(nullptr, 0, nullptr, 0);
        if (device)
            device->Destroy();
    }
    // Empties the owner's queue and returns the codes in the order they came. A second call
    // therefore reports only what was posted since the first.
    std::vector<uint32_t> Notices()
    {
        std::vector<uint32_t> codes;
        while (const auto m = owner.Pop())
            codes.push_back(uint32_t(m->wParam));
        return codes;
    }
    // The script is copied into the queued lambda, because it runs long after Expect has returned
    // and its own parameter is gone.
    void Expect(std::function<void(platform::Dialog&)> drive, const char* title)
    {
        ui.ExpectDialog(
            [drive](platform::Dialog& d) {
                // Showing and activating come before the script: a control takes the keyboard
                // focus only in an active window, and visibility checks need a window that is
                // shown.
                d.Widget()->show();
                QApplication::setActiveWindow(d.Widget());
                drive(d);
            },
            title);
    }

    // Text the scripted interface reports through this callback becomes a test failure without
    // stopping the test.
    platform::ScriptedUi ui{[](const std::string& text) { ADD_FAILURE() << text; }};
    platform::QueueTarget owner;
    FakeSpectrumDevice* device = nullptr;
    // Declared last and so destroyed first, while the owner and the scripted interface it works
    // with still exist.
    CAnalysisDevice analysis;
};

// CleanLimitText returns the text it keeps and moves the caret through its reference argument.
// "12a.3.4" loses the letter and the second point, so a caret at 7 ends at 5. At most six digits
// stay before the point and four after it, and a minus is kept only in front.
TEST(AnalysisDialogText, LimitsAndAverageAreCleanedAsTyped)
{
    struct Case {
        const char* typed;
        int caret;
        const char* kept;
        int caretAfter;
    } cases[] = {
        {"12a.3.4", 7, "12.34", 5},  {"-1-2", 4, "-12", 3},       {"1234567", 7, "123456", 6},
        {"1.23456", 7, "1.2345", 6}, {"x", 1, "", 0},             {"1234567.5", 7, "123456.5", 6},
        {"-", 1, "-", 1},            {"0.5", 3, "0.5", 3},
    };
    for (const Case& c : cases) {
        int caret = c.caret;
        EXPECT_EQ(Ch::CleanLimitText(c.typed, caret), c.kept) << c.typed;
        EXPECT_EQ(caret, c.caretAfter) << c.typed;
    }
    // The average text never ends up empty: nothing, or a lone minus, becomes "0". 16384 is the
    // largest count taken, so "16385" loses its last digit and becomes "1638".
    EXPECT_EQ(Set::CleanAverageText(""), "0");
    EXPECT_EQ(Set::CleanAverageText("16385"), "1638");
    EXPECT_EQ(Set::CleanAverageText("16384"), "16384");
    EXPECT_EQ(Set::CleanAverageText("12x"), "12");
    EXPECT_EQ(Set::CleanAverageText("-"), "0");
}

// The device dialog sets up an analysis: a channel added of the chosen type,
// averaging, overlap, frame size and position, each written and announced.
TEST_F(AnalysisDialogs, DeviceDialogSetsUpTheAnalysis)
{
    Start(CAnalysisDevice::kOnLineRecorded);
    Expect(
        [&](platform::Dialog& d) {
            Choose(d, Set::IDC_TYPE, "Power Spectrum");
            Press(d, Set::IDC_ADD);
            auto* list = Find<QTreeWidget>(d, Set::IDC_LIST);
            ASSERT_EQ(list->topLevelItemCount(), 1);
            EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "AS1");
            EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "Power Spectrum");
            Type(d, Set::IDC_AVERAGE, "4");
            Choose(d, Set::IDC_OVERLAP, "50%");
            Choose(d, Set::IDC_FRAME, "65536");
            Press(d, Set::IDC_POSITION_CENTRE);
            Press(d, Set::IDC_THUMBNAIL);
            // A letter in the count is taken back at once.
            QTest::keyClicks(Find<QLineEdit>(d, Set::IDC_AVERAGE), "x");
            EXPECT_EQ(d.GetText(Set::IDC_AVERAGE), "4");
            Press(d, Set::IDC_OK);
            EXPECT_TRUE(d.IsEnded());
        },
        "Analytical Settings");
    // The script queued above runs inside this call, so the record can be checked right after it.
    EXPECT_EQ(analysis.ShowSetting(-1, nullptr), 1);
    ASSERT_EQ(analysis.GetChannelCount(), 1);
    EXPECT_EQ(analysis.GetChannelInfo(1)->GetType(), ANA_AUTO_POWER_SPECTRUM);
    const ANA_INF inf = analysis.GetInfo();
    EXPECT_EQ(inf.GetAverageCount(), 4);
    EXPECT_EQ(inf.GetFrameStep(), 50);
    // The list entry reads 65536, but the record holds 65535.
    EXPECT_EQ(inf.GetFrameSize(), 65535);
    EXPECT_EQ(inf.GetPositionMode(), 1);
    EXPECT_EQ(inf.GetThumbnail(), 1);
    const std::vector<uint32_t> codes = Notices();
    // Only the ends of the sequence are fixed: the added channel comes first and the shown setting
    // last. How many change notices lie between is left open.
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), CAnalysisDevice::kNoticeChannelAdded);
    EXPECT_NE(std::count(codes.begin(), codes.end(), CAnalysisDevice::kNoticeChanged), 0);
    EXPECT_EQ(codes.back(), CAnalysisDevice::kNoticeSettingShown);
}

// On a live window only the type, the list and the buttons are offered, and
// the record takes the live settings.
TEST_F(AnalysisDialogs, LiveDialogOffersOnlyTheChannels)
{
    Start(CAnalysisDevice::kOnLineLive);
    // A size other than the live one is stored first, so that the 1024 found afterwards proves the
    // record was overwritten, even though the dialog is left with Cancel.
    analysis.GetInfo2()->SetFrameSize(4096);
    Expect(
        [&](platform::Dialog& d) {
            for (const int id : {Set::IDC_AVERAGE, Set::IDC_OVERLAP, Set::IDC_FRAME, Set::IDC_POSITION_END,
                                 Set::IDC_THUMBNAIL, Set::IDC_DEBUG})
                EXPECT_FALSE(d.IsVisible(id)) << id;
            for (const int id : {Set::IDC_TYPE, Set::IDC_LIST, Set::IDC_ADD, Set::IDC_OK})
                EXPECT_TRUE(d.IsVisible(id)) << id;
            Press(d, Set::IDC_CANCEL);
        },
        "Analytical Settings");
    analysis.ShowSetting(-1, nullptr);
    EXPECT_EQ(analysis.GetInfo().GetFrameSize(), 1024);
    EXPECT_EQ(analysis.GetInfo().GetFrameStep(), 100);
}

// The channel dialog from the device dialog: choices are written as made;
// Cancel leaves the record byte for byte as it was, OK keeps and announces.
TEST_F(AnalysisDialogs, ChannelDialogWritesAndCancels)
{
    Start(CAnalysisDevice::kOnLineRecorded);
    ANA_CHANNEL_INF start;
    start.SetType(ANA_LINEAR_SPECTRUM);
    start.SetWindow(WINDOW_RECTANGULAR);
    start.SetDeviceIndex(0);
    start.SetChannel(1);
    ASSERT_EQ(analysis.AddChannel(&start), 0);
    // A copy is needed here, as GetChannelInfo points at the record that the dialog is about to
    // write.
    const ANA_CHANNEL_INF before = *analysis.GetChannelInfo(1);
    // Builds the script for the device dialog, which in turn queues the one for the channel dialog
    // before pressing the button that opens it. keep is captured by value because the scripts run
    // after drive has returned.
    auto drive = [&](bool keep) {
        return [&, keep](platform::Dialog& d) {
            Expect(
                [&, keep](platform::Dialog& c) {
                    Choose(c, Ch::IDC_WINDOW, "Hanning");
                    Choose(c, Ch::IDC_CHANNEL, "CH03");
                    Type(c, Ch::IDC_MAX, "12a.3.4");
                    EXPECT_EQ(c.GetText(Ch::IDC_MAX), "12.34");
                    // Read while the dialog is still open, which shows that typing alone writes
                    // the record, before OK or Cancel.
                    EXPECT_DOUBLE_EQ(analysis.GetChannelInfo(1)->GetDispMax(), 12.34);
                    EXPECT_EQ(analysis.GetChannelInfo(1)->GetWindow(), WINDOW_HANNING);
                    Press(c, keep ? Ch::IDC_OK : Ch::IDC_CANCEL);
                    EXPECT_TRUE(c.IsEnded());
                },
                "Analytical Details Settings");
            Press(d, Set::IDC_CHANGE);
            Press(d, Set::IDC_OK);
        };
    };
    Expect(drive(false), "Analytical Settings");
    analysis.ShowSetting(-1, nullptr);
    EXPECT_EQ(std::memcmp(before.data(), analysis.GetChannelInfo(1)->data(), ANA_CHANNEL_INF::kSize), 0);
    // Throws away the notices of the cancelled run, so the count below can come only from the run
    // with OK.
    Notices();

    Expect(drive(true), "Analytical Settings");
    analysis.ShowSetting(-1, nullptr);
    const ANA_CHANNEL_INF* inf = analysis.GetChannelInfo(1);
    EXPECT_EQ(inf->GetWindow(), WINDOW_HANNING);
    EXPECT_EQ(inf->GetChannel(), 3);
    EXPECT_DOUBLE_EQ(inf->GetDispMax(), 12.34);
    const std::vector<uint32_t> codes = Notices();
    EXPECT_NE(std::count(codes.begin(), codes.end(), CAnalysisDevice::kNoticeChanged), 0);

    // Shown from the tree, the same dialog opens, and can be opened again.
    for (int i = 0; i < 2; ++i) {
        // One script serves one opening, so each pass queues its own.
        Expect([](platform::Dialog& c) { Press(c, Ch::IDC_CANCEL); }, "Analytical Details Settings");
        EXPECT_EQ(analysis.ShowSetting(1, nullptr), 1);
        EXPECT_EQ(analysis.HideSetting(), 1);
    }
}

// The display limits as stored are shown and kept exactly: opened and left
// with OK, the channel's record holds the same doubles, bit for bit, also
// for a value longer than the edit takes.
TEST_F(AnalysisDialogs, DisplayLimitsSurviveTheChannelDialogExactly)
{
    Start(CAnalysisDevice::kOnLineRecorded);
    ANA_CHANNEL_INF start;
    start.SetType(ANA_LINEAR_SPECTRUM);
    start.SetDeviceIndex(0);
    start.SetChannel(1);
    ASSERT_EQ(analysis.AddChannel(&start), 0);
    // 0.1 + 0.2 needs 17 digits to be told from 0.3, and 12345678901.25 has eleven digits before
    // the point where typed text keeps six. Both would change if the stored value went through the
    // typing rules.
    struct Case {
        double max, min;
        const char* shownMax;
    } cases[] = {
        {1000.1234, -0.5, "1000.1234"},
        {0.1 + 0.2, 1e-7, "0.30000000000000004"},
        {123456.7891, -123456.7891, "123456.7891"},
        {12345678901.25, 0.0, "12345678901.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownMax);
        ANA_CHANNEL_INF* inf = analysis.GetChannelInfo(1);
        inf->SetDispMax(c.max);
        inf->SetDispMin(c.min);
        std::string shown;
        Expect(
            [&](platform::Dialog& d) {
                shown = d.GetText(Ch::IDC_MAX);
                Press(d, Ch::IDC_OK);
            },
            "Analytical Details Settings");
        ASSERT_EQ(analysis.ShowSetting(1, nullptr), 1);
        analysis.HideSetting();
        EXPECT_EQ(shown, c.shownMax);
        const double max = analysis.GetChannelInfo(1)->GetDispMax(), min = analysis.GetChannelInfo(1)->GetDispMin();
        // Bytes are compared because EXPECT_DOUBLE_EQ would let a difference in the last bits
        // pass.
        EXPECT_EQ(std::memcmp(&max, &c.max, sizeof max), 0) << max;
        EXPECT_EQ(std::memcmp(&min, &c.min, sizeof min), 0) << min;
    }
}

// The average count edit takes six characters at most.
TEST_F(AnalysisDialogs, TheAverageEditTakesSixCharacters)
{
    Start(CAnalysisDevice::kOnLineRecorded);
    Expect(
        [&](platform::Dialog& d) {
            // Of eight characters typed only the first six zeros stay; the 12 is dropped. "016384"
            // just fits, and its leading zero does not alter the value 16384.
            Type(d, Set::IDC_AVERAGE, "00000012");
            EXPECT_EQ(d.GetText(Set::IDC_AVERAGE), "000000");
            Type(d, Set::IDC_AVERAGE, "016384");
            Press(d, Set::IDC_OK);
        },
        "Analytical Settings");
    analysis.ShowSetting(-1, nullptr);
    EXPECT_EQ(analysis.GetInfo().GetAverageCount(), 16384);
}

} // namespace
