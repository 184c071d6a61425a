// The spectrum display object: settings, channels, drawing, settings windows.
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "graph/DisplayChannelSetDlg.h"
#include "graph/DisplayDialogMaker.h"
#include "graph/DisplaySetDlg.h"

using graphtest::DisplayFixture;
using graphtest::kDisplayNotice;
using platform::Rect;

namespace {

// Dialogs that claim a window and record what the display asks of them.
struct FakeDisplayDlg : CDisplaySetDlg {
    // The log is held by reference and belongs to the maker, so a dialog must not outlive the
    // maker that built it.
    explicit FakeDisplayDlg(std::vector<std::string>& log) : log(log) {}
    int Create(CDisplayDevice*, platform::MessageTarget*, uint32_t, platform::MessageTarget*) override
    {
        log.push_back("display create");
        return 1;
    }
    int DoModal(CDisplayDevice*, platform::MessageTarget*, uint32_t, platform::MessageTarget*) override
    {
        log.push_back("display modal");
        return 1;
    }
    // Reports an open window whether or not Create ran, so the display's checks for an open dialog
    // pass without a real window.
    bool IsWindow() const override { return true; }
    void ShowWindow(bool show) override { log.push_back(show ? "display show" : "display hide"); }
    bool GetClientSize(CSize& size) const override
    {
        // An arbitrary size that SettingsWindows reads back through the display's GetSettingSize.
        size = CSize{300, 200};
        return true;
    }
    int Exchange(int store) override
    {
        log.push_back("display exchange " + std::to_string(store));
        return 1;
    }
    bool CopySheetSettings(DISP_SPECT_INF& inf) const override
    {
        // A marker value: finding 30 in the display's own record later proves that the display
        // copied the sheet settings out of this dialog.
        inf.SetTransparency(30);
        return true;
    }
    // Takes the place of a button press by sending the code through the base class's DoCallBack,
    // the route by which the display hears from its dialog.
    int Fire(uint32_t code, intptr_t data) { return DoCallBack(code, data); }
    std::vector<std::string>& log;
};

struct FakeChannelDlg : CDisplayChannelSetDlg {
    explicit FakeChannelDlg(std::vector<std::string>& log) : log(log) {}
    int DoModal(CDisplayChannel* channel, platform::MessageTarget*, uint32_t, platform::MessageTarget*) override
    {
        // The suffix " shown" appears only if the channel already counts its settings as shown and
        // already points to this dialog. The log line therefore also checks that the display links
        // the two before it starts the modal loop.
        log.push_back("channel modal " + std::to_string(channel->GetChannel()) +
                      (channel->IsSettingShow() && channel->GetSettingDialog() == this ? " shown" : ""));
        return 1;
    }
    std::vector<std::string>& log;
};

struct FakeMaker : CDisplayDialogMaker {
    // Registers itself as the maker for the whole program. The destructor sets it back to null, so
    // that a later test does not reach a maker that is gone.
    FakeMaker() { CDisplayDialogMaker::Set(this); }
    ~FakeMaker() override { CDisplayDialogMaker::Set(nullptr); }
    std::unique_ptr<CDisplaySetDlg> MakeDisplaySetDlg() override
    {
        auto dialog = std::make_unique<FakeDisplayDlg>(log);
        // Ownership goes to the caller. This raw pointer is valid only while the display keeps the
        // dialog, and the next dialog made replaces it.
        last = dialog.get();
        return dialog;
    }
    std::unique_ptr<CDisplayChannelSetDlg> MakeChannelSetDlg() override
    {
        return std::make_unique<FakeChannelDlg>(log);
    }
    std::vector<std::string> log;
    FakeDisplayDlg* last = nullptr;
};

// Records what the display asks of a graph's axes.
struct AxisRecorder : CGraphicsGraphWave {
    std::vector<std::string> calls;
    void Add(const std::string& what, double v)
    {
        char text[64];
        // %g drops trailing zeros, so integer modes and double limits share one short form: 500.0
        // is recorded as "maxX 500". The expected lists must be written the same way.
        std::snprintf(text, sizeof text, "%s %g", what.c_str(), v);
        calls.push_back(text);
    }
    void SetScaleModeX(int m) override { Add("scaleX", m); }
    void SetScaleModeY(int m) override { Add("scaleY", m); }
    void SetScaleShowValueModeX(int m) override { Add("valueX", m); }
    void SetScaleShowValueModeY(int m) override { Add("valueY", m); }
    void SetSpecificationMaxValueX(double v) override { Add("maxX", v); }
    void SetSpecificationMinValueX(double v) override { Add("minX", v); }
    void SetSpecificationMaxValueY(double v) override { Add("maxY", v); }
    void SetSpecificationMinValueY(double v) override { Add("minY", v); }
    void SetSpecificationMaxMin(double from, double to) override
    {
        // One call leaves two entries, from before to, so an expected list needs both in this
        // order.
        Add("rangeFrom", from);
        Add("rangeTo", to);
    }
};

// The frequencies of the peak markers drawn ("<f>Hz; <level>V").
std::vector<double> PeakFrequencies(const graphtest::Recorder& recorder)
{
    // Frequencies come out in drawing order. Everything before "Hz; " goes to stod, so a text of
    // "50.5Hz; 1V" gives 50.5; stod throws if no number stands there.
    std::vector<double> out;
    for (const graphtest::Text& t : recorder.texts)
        if (const size_t at = t.text.find("Hz; "); at != std::string::npos)
            out.push_back(std::stod(t.text.substr(0, at)));
    return out;
}

// The using declarations make the two axis methods public, so a test can call them with its own
// graph and no drawing.
struct AxisDisplay : CDisplayDevice {
    using CDisplayDevice::SetDispScaleModeX;
    using CDisplayDevice::SetDispScaleModeY;
};

} // namespace

TEST(DisplayDevice, InitWithoutARecordAppliesTheDefaults)
{
    // Sheet number 0 gets the same name as sheet 1; from 1 on the number itself ends the name.
    for (auto [number, name] : {std::pair{0, "Analysis1"}, {1, "Analysis1"}, {3, "Analysis3"}}) {
        CDisplayDevice display;
        EXPECT_EQ(display.Init(nullptr, 0, nullptr, nullptr, number), 0);
        const DISP_SPECT_INF inf = display.GetInfo();
        EXPECT_EQ(inf.GetSheetName(), name);
        EXPECT_EQ(inf.GetReserved0(), 1);
        EXPECT_EQ(inf.GetGrid(), 1);
        EXPECT_EQ(inf.GetScale(), 1);
        EXPECT_EQ(inf.GetCascade(), 0);
        EXPECT_EQ(inf.GetXAxisMode(), 1);
        EXPECT_EQ(inf.GetYAxisMode(), 1);
        EXPECT_EQ(inf.GetXFormat(), 4);
        EXPECT_EQ(inf.GetYFormat(), 4);
        // A fresh display reports 0 here, not the -1 that it reports once HideSetting or
        // ShowSetting(-1) has run.
        EXPECT_EQ(display.GetSettingChannel(), 0);
        EXPECT_EQ(display.GetCursorLineIndex(), -1);
    }
    // The read-out switch is asked of the analysis object bound before: a
    // new display has none, so it starts off also for recorded data.
    DisplayFixture f;
    EXPECT_EQ(f.analysis->GetOnLineMode(), 2);
    EXPECT_EQ(f.display->GetInfo().GetReadoutOn(), 0);
    EXPECT_EQ(f.display->GetOnLineMode(), 2);
}

TEST(DisplayDevice, StoredRecordsWithValuesThatCannotBeUsedAreRefused)
{
    DISP_SPECT_INF sheet;
    sheet.SetSheetName("Vibration");
    sheet.SetXFormat(99);
    sheet.SetYFormat(2);
    sheet.SetTransparency(250);
    CDisplayDevice display;
    // A result of -1 does not mean that the record was dropped. Each bad field falls back to its
    // default, X format 99 to 4 and transparency 250 to 0, while the rest is taken over.
    EXPECT_EQ(display.Init(nullptr, 0, &sheet, nullptr, 1), -1);
    EXPECT_EQ(display.GetInfo().GetXFormat(), 4);
    EXPECT_EQ(display.GetInfo().GetYFormat(), 2);     // what was good stays
    EXPECT_EQ(display.GetInfo().GetTransparency(), 0);
    EXPECT_EQ(display.GetInfo().GetSheetName(), "Vibration");

    DisplayFixture f;
    DISP_SPECT_CHANNEL_INF channel = *f.display->GetChannelInfo(1);
    channel.SetSavedCount(200);
    channel.SetXMode(3);
    // The channel is added in spite of the -1: it becomes number 2, with its saved count reset to
    // 0 and its X mode to 1.
    EXPECT_EQ(f.display->AddChannel(&channel), -1);
    ASSERT_EQ(f.display->GetChannelCount(), 2);
    EXPECT_EQ(f.display->GetChannelInfo(2)->GetSavedCount(), 0);
    EXPECT_EQ(f.display->GetChannelInfo(2)->GetXMode(), 1);
    EXPECT_TRUE(f.display->GetChannelInfo(2)->GetSavedList().empty());
    f.Draw(); // reads no saved record beyond the ten there are
    EXPECT_EQ(f.display->AddChannel(f.display->GetChannelInfo(1)), 0);
    // An explicit null record is refused, unlike the call without an argument, which builds a
    // default record.
    EXPECT_EQ(f.display->AddChannel(nullptr), -1);
}

TEST(DisplayDevice, ChannelsAreRenumberedAfterADeletion)
{
    DisplayFixture f(2, 3);
    // Kept to show that the surviving channel is the same object after the deletion, with only its
    // number changed from 3 to 2. Pointers held to it stay good.
    CDisplayChannel* third = f.display->GetChannel(3);
    f.display->DeleteChannel(2);
    ASSERT_EQ(f.display->GetChannelCount(), 2);
    EXPECT_EQ(f.display->GetChannel(2), third);
    EXPECT_EQ(third->GetChannel(), 2);
    EXPECT_EQ(f.display->GetCanvas().GetGraphCount(), 2);
    // Channel numbers start at 1, so 0 and count + 1 are both outside. Reading them gives null,
    // and deleting them below changes nothing.
    EXPECT_EQ(f.display->GetChannelInfo(0), nullptr);
    EXPECT_EQ(f.display->GetChannelInfo(3), nullptr);
    f.display->DeleteChannel(0);
    f.display->DeleteChannel(3);
    EXPECT_EQ(f.display->GetChannelCount(), 2);
    EXPECT_EQ(f.display->QueryDeleteChannel(1), 0);
    EXPECT_EQ(f.display->SetChannelsInfoEdesEx(5, 1, "x"), -1);
}

TEST(DisplayDevice, DefaultChannelRecord)
{
    DisplayFixture f(1, 0);
    f.display->AddChannel();
    const DISP_SPECT_CHANNEL_INF* inf = f.display->GetChannelInfo(1);
    ASSERT_NE(inf, nullptr);
    // Read by its position in the record, so the check pins the stored layout as well as the
    // value.
    EXPECT_EQ(inf->I32(4), 1);
    EXPECT_EQ(inf->GetDataChannel(), 1);
    EXPECT_EQ(inf->GetXMode(), 1);
    EXPECT_EQ(inf->GetYMode(), 1);
    EXPECT_EQ(inf->I32(136), 1);
    EXPECT_EQ(inf->I32(140), 10);
    EXPECT_EQ(inf->GetName(), "Analysis:AS1:");
    CDisplayDevice alone;
    alone.Init(nullptr, 0, nullptr, nullptr, 1);
    alone.AddChannel();
    // Without an analysis object the default name is the bare word; with one bound, as above, more
    // is appended to it.
    EXPECT_EQ(alone.GetChannelInfo(1)->GetName(), "Analysis");
    EXPECT_EQ(alone.GetCanvas().GetGraphCount(), 1); // a graph for every channel
}

TEST(DisplayDevice, AxisModesSetUpTheGraph)
{
    // The limits 8 and 2 differ from the channel's own 5 and 1, so a recorded call shows its
    // source: Y modes 3 and 6 take them from here, modes 2 and 5 from the channel record.
    ANA_CHANNEL_INF ana;
    ana.SetDispMax(8);
    ana.SetDispMin(2);
    struct Case {
        int xMode, yMode;
        std::vector<std::string> calls;
    };
    // Each list is the X calls followed by the Y calls, compared in order. Example {5, 4}: X mode
    // 5 is logarithmic with preset limits, giving scaleX 2, valueX 1 and 500 and 10; Y mode 4 is
    // logarithmic and automatic, giving scaleY 2 and valueY 0. Y modes 7 and 8 scale by the X
    // preset range, and with X preset the X step also passes that range on. With X mode 1, Y mode
    // 7 falls back to valueY 0, whereas Y mode 8 with X mode 4 still passes the limits.
    const std::vector<Case> cases = {
        {1, 1, {"scaleX 1", "valueX 0", "scaleY 1", "valueY 0"}},
        {3, 9, {"scaleX 1", "valueX 0", "scaleY 1", "valueY 0"}}, // modes no dialog offers
        {2, 2, {"scaleX 1", "valueX 1", "maxX 500", "minX 10", "scaleY 1", "valueY 1", "maxY 5", "minY 1"}},
        {4, 3, {"scaleX 2", "valueX 0", "scaleY 1", "valueY 1", "maxY 8", "minY 2"}},
        {5, 4, {"scaleX 2", "valueX 1", "maxX 500", "minX 10", "scaleY 2", "valueY 0"}},
        {1, 5, {"scaleX 1", "valueX 0", "scaleY 2", "valueY 1", "maxY 5", "minY 1"}},
        {1, 6, {"scaleX 1", "valueX 0", "scaleY 2", "valueY 1", "maxY 8", "minY 2"}},
        {2, 7,
         {"scaleX 1", "valueX 1", "maxX 500", "minX 10", "rangeFrom 10", "rangeTo 500", "scaleY 1", "valueY 2",
          "maxX 500", "minX 10"}},
        {1, 7, {"scaleX 1", "valueX 0", "scaleY 1", "valueY 0"}},
        {5, 8,
         {"scaleX 2", "valueX 1", "maxX 500", "minX 10", "rangeFrom 10", "rangeTo 500", "scaleY 2", "valueY 2",
          "maxX 500", "minX 10"}},
        {4, 8, {"scaleX 2", "valueX 0", "scaleY 2", "valueY 2", "maxX 500", "minX 10"}},
    };
    AxisDisplay display;
    for (const Case& c : cases) {
        DISP_SPECT_CHANNEL_INF inf;
        inf.SetXMode(c.xMode);
        inf.SetYMode(c.yMode);
        inf.SetXMin(10);
        inf.SetXMax(500);
        inf.SetYMin(1);
        inf.SetYMax(5);
        // A new recorder for each case, since calls pile up in it. The display is shared, so the
        // outcome must depend on the arguments alone.
        AxisRecorder graph;
        display.SetDispScaleModeX(&inf, &graph);
        display.SetDispScaleModeY(&ana, &inf, &graph);
        EXPECT_EQ(graph.calls, c.calls) << "X " << c.xMode << " Y " << c.yMode;
    }
}

TEST(DisplayDevice, DrawsOneBandPerVisibleChannel)
{
    DisplayFixture f(2, 2);
    Rect band;
    EXPECT_EQ(f.display->GetChannelRect(1, band), 1); // before the first layout
    f.Draw();
    Rect first = f.Band(1), second = f.Band(2);
    EXPECT_EQ(f.display->GetChannelRect(2, band), 1);
    // Bands are stacked downwards in channel order and do not overlap.
    EXPECT_LT(first.bottom, second.top);
    // The title bar with the sheet name and the analysis line.
    EXPECT_NE(f.surface.recorder.Find("Analysis1"), nullptr);
    EXPECT_NE(f.surface.recorder.Find("data length"), nullptr);
    // The 50 Hz sine's peak on the first graph, the 120 Hz one's on the
    // second, each within a line of the spectrum (1000 Hz / 1024).
    const std::vector<double> peaks = PeakFrequencies(f.surface.recorder);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0], 50.0, 1.0);
    EXPECT_NEAR(peaks[1], 120.0, 1.0);

    // Channel 2 hidden: channel 1 takes the whole area.
    f.info.SetChannelVisible(2, 0);
    f.Draw();
    // Compared with twice the height of one of the two bands, less five units of slack for what
    // the split itself takes up.
    EXPECT_GT(f.Band(1).Height(), first.Height() * 2 - 5);
    // A count of one after a second drawing shows that the recorder holds the latest drawing, not
    // the sum of both.
    EXPECT_EQ(PeakFrequencies(f.surface.recorder).size(), 1u);

    // A number format below 0 is drawn as four decimals.
    f.display->GetInfo2()->SetXFormat(-3);
    f.Draw();
    EXPECT_NE(f.surface.recorder.Find("390.6250"), nullptr); // 1000 Hz / 2.56
    f.display->GetInfo2()->SetXFormat(1);
    f.Draw();
    EXPECT_NE(f.surface.recorder.Find("390.6"), nullptr);
    // "390.6" is also how "390.6250" begins, so the absence of the longer text is what proves that
    // the new format was used.
    EXPECT_EQ(f.surface.recorder.Find("390.6250"), nullptr);
}

TEST(DisplayDevice, WithoutChannelsOrAnalysisOnlyTheSheetIsDrawn)
{
    DisplayFixture f(2, 0);
    f.Draw();
    EXPECT_NE(f.surface.recorder.Find("Analysis1"), nullptr);
    EXPECT_EQ(f.display->GetCursorLineCount(), 0); // nothing to place them on
    f.display->AddChannel();
    // Runs Init again on a live display, with its own record as the source and no analysis object.
    // The sheet and the channel stay while the analysis is unbound.
    f.display->Init(&f.owner, kDisplayNotice, f.display->GetInfo2(), nullptr, 1);
    f.Draw(); // a channel without an analysis object: its graph draws nothing
    EXPECT_EQ(f.surface.recorder.Find("Hz; "), nullptr);
    EXPECT_EQ(f.analysis->QueryDeleteChannel(1), 0); // let go with the analysis object
}

TEST(DisplayDevice, ItemsUnderThePointer)
{
    DisplayFixture f(2, 2);
    f.Draw();
    for (int item = 1; item <= 5; ++item) {
        const platform::Point at = f.display->GetAnalysisItemPoint(2, item);
        // The item point is a corner, so one unit inwards must hit the same item. This ties the
        // two lookups together: position from number, and number from position.
        EXPECT_EQ(f.display->GetAnalysisItemIndex(platform::Point{at.x + 1, at.y + 1}), item) << item;
    }
    EXPECT_EQ(f.display->GetAnalysisItemName(2, 1), "ch2");
    EXPECT_EQ(f.display->GetAnalysisItemName(2, 3), "390.6250");
    EXPECT_EQ(f.display->GetYAxisMaxName(2), f.display->GetAnalysisItemName(2, 4));
    // Unknown items give an empty name and an unknown channel gives the zero point, so callers get
    // a harmless value, not a failure.
    EXPECT_EQ(f.display->GetAnalysisItemName(2, 7), "");
    EXPECT_EQ(f.display->GetAnalysisItemPoint(9, 1), (platform::Point{}));
    const Rect band = f.Band(2);
    EXPECT_EQ(f.display->GetAnalysisChannel(platform::Point{band.left + 5, band.top + 5}), 2);
    // 0 means no channel, which cannot clash with a real one because numbering starts at 1.
    EXPECT_EQ(f.display->GetAnalysisChannel(platform::Point{-5, -5}), 0);
    // With the scale off only the name can be edited on the sheet.
    f.display->GetInfo2()->SetScale(0);
    // There is no drawing between switching the scale off and this lookup: the hit test follows
    // the switch at once.
    const platform::Point yMax = f.display->GetYAxisMaxPoint(2);
    EXPECT_EQ(f.display->GetAnalysisItemIndex(platform::Point{yMax.x + 1, yMax.y + 1}), 0);
    const platform::Point name = f.display->GetAnalysisPoint(2);
    EXPECT_EQ(f.display->GetAnalysisItemIndex(platform::Point{name.x + 1, name.y + 1}), 1);
}

TEST(DisplayDevice, SettingsWindows)
{
    // Declared before the fixture so that it is destroyed after it: the display's dialogs write to
    // the maker's log.
    FakeMaker maker;
    DisplayFixture f(2, 2);
    EXPECT_EQ(f.display->HideSetting(), 1);
    EXPECT_EQ(f.display->GetSettingChannel(), -1);
    // Drops the notices posted so far, so that the next Pop returns the one from ShowSetting.
    f.owner.Clear();

    // -1 asks for the display's own settings; 1 and up ask for a channel's.
    EXPECT_EQ(f.display->ShowSetting(-1, nullptr), 1);
    EXPECT_EQ(f.display->GetSettingChannel(), -1);
    EXPECT_EQ(maker.log, (std::vector<std::string>{"display create", "display show"}));
    auto posted = f.owner.Pop();
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->msg, kDisplayNotice);
    EXPECT_EQ(posted->wParam, CDisplayDevice::kNoticeSettingShown);
    // The notice carries the same number that ShowSetting was given, so the owner knows which
    // settings are open.
    EXPECT_EQ(posted->lParam, -1);
    CSize size;
    EXPECT_EQ(f.display->GetSettingSize(size), 1);
    EXPECT_EQ(size.cx, 300);

    maker.log.clear();
    EXPECT_EQ(f.display->ShowSetting(2, nullptr), 1);
    EXPECT_EQ(maker.log, (std::vector<std::string>{"channel modal 2 shown"}));
    EXPECT_EQ(f.display->GetSettingChannel(), 2);
    EXPECT_EQ(f.display->GetInfo().GetTransparency(), 30); // taken from the display dialog
    EXPECT_EQ(f.owner.Pop()->lParam, 2);
    // With two channels, 3 is past the end, and 0 names neither the sheet nor a channel. Both
    // return 0 and open nothing.
    EXPECT_EQ(f.display->ShowSetting(3, nullptr), 0);
    EXPECT_EQ(f.display->ShowSetting(0, nullptr), 0);

    // The dialog's buttons: "Y data addition" adds a channel and tells the owner.
    f.owner.Clear();
    // The display dialog is still alive after the channel's settings were shown, so the pointer
    // kept by the maker can be used here.
    maker.last->Fire(CDisplayDevice::kNoticeChannelAdded, 0);
    EXPECT_EQ(f.display->GetChannelCount(), 3);
    EXPECT_EQ(f.owner.Pop()->wParam, CDisplayDevice::kNoticeChannelAdded);
    maker.last->Fire(CDisplayDevice::kNoticeDeleteRequested, 0);
    EXPECT_EQ(f.owner.Pop()->wParam, CDisplayDevice::kNoticeDeleteRequested);
    // A delete request is only passed on to the owner. The display removes nothing by itself, so
    // the count stays at 3.
    EXPECT_EQ(f.display->GetChannelCount(), 3);

    maker.log.clear();
    EXPECT_EQ(f.display->ShowSettingModeEdesEx(-1, nullptr), 1);
    EXPECT_EQ(maker.log, (std::vector<std::string>{"display modal"}));
    f.display->DeleteChannel(3); // the open dialog reloads
    EXPECT_EQ(maker.log.back(), "display exchange 0");
}

TEST(DisplayDevice, CursorLinesAreStoredAndLoadedWhole)
{
    DisplayFixture f;
    f.Draw();
    const std::vector<uint8_t> bytes = f.display->StoreCursorLines();
    // A 4-byte count followed by one 32-byte record per line: 4 + 2 * 32 = 68 bytes.
    ASSERT_EQ(bytes.size(), 4u + 2 * 32);
    CDisplayDevice other;
    other.Init(nullptr, 0, nullptr, nullptr, 1);
    // The receiving display has no channels and no analysis object, so loading must not depend on
    // either.
    ASSERT_TRUE(other.LoadCursorLines(bytes.data(), bytes.size()));
    EXPECT_EQ(other.GetCursorPoint(2), f.display->GetCursorPoint(2));
    EXPECT_EQ(other.GetCursorHz(1), f.display->GetCursorHz(1));
    // A count that the bytes do not hold is refused.
    std::vector<uint8_t> bad = bytes;
    // Changes the count alone. 200 records would need 4 + 200 * 32 = 6404 bytes, far more than the
    // 68 passed.
    bad[0] = 200;
    EXPECT_FALSE(other.LoadCursorLines(bad.data(), bad.size()));
    EXPECT_FALSE(other.LoadCursorLines(bytes.data(), bytes.size() - 1));
    // Two bytes do not even hold the count, so the length has to be checked before the count is
    // read.
    EXPECT_FALSE(other.LoadCursorLines(bytes.data(), 2));
    // The two lines loaded earlier are still there: a refused load leaves the display's lines as
    // they were.
    EXPECT_EQ(other.GetCursorLineCount(), 2);
}
