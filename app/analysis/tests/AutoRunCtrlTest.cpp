// The auto-run control of an analysis window: its default step from the
// sampling interval, the run button's first step and its stepping on every
// tick up to the end or round again, the back and forward buttons that wait
// five ticks and then accelerate while held, and the step buttons that keep
// the step between 1 and a tenth of the recording.
#include "AnalyseViewFixture.h"

#include "app/analysis/AutoRunCtrl.h"

namespace {

using namespace anatest;

bool g_held = false;
bool Held() { return g_held; }

struct AutoRunCase : ViewCase {
    CAutoRunCtrl& Ctrl() { return doc->m_autoRun; }
    CTreeRecord& Window() { return doc->GetWindowNode()->Record(); }

    // A window of samples samples at intervalUs, the control laid out as the
    // furniture of a 700 x 525 window lays it out.
    void Open(int64_t samples, int64_t intervalUs = 1000)
    {
        g_held = false;
        view.reset();
        doc.reset();
        Make(samples, [](int, int64_t i) { return double(i % 100); });
        doc->SetSampling(intervalUs, 0);
        Window().SetI64(CAutoRunCtrl::kStepField, 0);
        Ctrl().SetButtonQuery(&Held);
        Ctrl().SetLayout(1, platform::Rect{637, 0, 700, 42});
        Ctrl().Init(*doc, doc->GetWindowNode());
    }
    int64_t Position() { return Window().I64(CAnalyseDoc::kDisplayCurrent); }
    void SetPosition(int64_t p) { Window().SetI64(CAnalyseDoc::kDisplayCurrent, p); }
    void SetStep(int64_t s) { Window().SetI64(CAutoRunCtrl::kStepField, s); }
    // What the view's refresh does with a request: the position moves there.
    bool Carry()
    {
        if (doc->m_nDispRequest != CAutoRunCtrl::kRequestPosition)
            return false;
        SetPosition(doc->m_nRequestPos);
        doc->m_nDispRequest = 0;
        return true;
    }
    platform::Point Centre(int button)
    {
        const platform::Rect& r = Ctrl().ButtonRect(button);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    int Press(int button) { return Ctrl().OnButtonDown(Centre(button)); }
};

TEST_F(AutoRunCase, DefaultStepIsTheSamplesOfATenthOfASecondAtLeastOne)
{
    const struct {
        int64_t intervalUs;
        int64_t step;
    } cases[] = {{1000, 100}, {10, 10000}, {100000, 1}, {150000, 1}, {0, 1}};
    for (const auto& c : cases) {
        Open(100000, c.intervalUs);
        EXPECT_EQ(Ctrl().Step(), c.step) << c.intervalUs << " us";
    }
    Open(100000);
    SetStep(-7);
    Ctrl().Init(*doc, doc->GetWindowNode());
    EXPECT_EQ(Ctrl().Step(), -7) << "a stored step is kept";
}

TEST_F(AutoRunCase, StepButtonsKeepTheStepBetweenOneAndATenthOfTheCount)
{
    Open(1000);
    SetStep(99);
    EXPECT_EQ(Press(CAutoRunCtrl::kStepUp), 1);
    EXPECT_EQ(Ctrl().Step(), 100);
    Ctrl().OnButtonUp(Centre(CAutoRunCtrl::kStepUp));
    Press(CAutoRunCtrl::kStepUp);
    EXPECT_EQ(Ctrl().Step(), 100) << "a tenth of 1000";
    Ctrl().OnButtonUp(Centre(CAutoRunCtrl::kStepUp));
    SetStep(2);
    Press(CAutoRunCtrl::kStepDown);
    Ctrl().OnButtonUp(Centre(CAutoRunCtrl::kStepDown));
    Press(CAutoRunCtrl::kStepDown);
    EXPECT_EQ(Ctrl().Step(), 1);

    // Fewer than ten samples: the step is one and stays one.
    Open(7);
    EXPECT_EQ(Ctrl().MaxStep(), 1);
    Press(CAutoRunCtrl::kStepUp);
    EXPECT_EQ(Ctrl().Step(), 1);
    Ctrl().OnButtonUp(Centre(CAutoRunCtrl::kStepUp));
    Press(CAutoRunCtrl::kStepDown);
    EXPECT_EQ(Ctrl().Step(), 1);
}

TEST_F(AutoRunCase, RunningStepsEveryTickToTheEndOrRoundAgain)
{
    const struct {
        int64_t start, step;
        bool loop;
        std::vector<int64_t> positions; // after the press, then after each tick
        bool runningAtEnd;
    } cases[] = {
        {990, 100, false, {999}, false},          // the first step passes the end: last sample, stopped
        {999, 100, false, {0, 100, 200}, true},    // at the last sample it starts over at 0
        {800, 100, false, {900, 999}, false},
        {800, 100, true, {900, 0, 100}, true},     // loop: round again
        {150, -100, false, {50, 0}, false},
        {0, -100, true, {999, 899}, true},         // at 0 a backward run starts at the end
        {50, -100, true, {0}, false},              // the first step stops at the start, loop or not
    };
    for (const auto& c : cases) {
        Open(1000);
        SetStep(c.step);
        Window().SetI32(CAutoRunCtrl::kLoopField, c.loop ? 1 : 0);
        SetPosition(c.start);
        ASSERT_EQ(Press(CAutoRunCtrl::kRun), 1);
        std::vector<int64_t> seen;
        Carry();
        seen.push_back(Position());
        while (seen.size() < c.positions.size()) {
            EXPECT_EQ(Ctrl().Tick(), 0) << "a run step shows in the request alone";
            Carry();
            seen.push_back(Position());
        }
        EXPECT_EQ(seen, c.positions) << "from " << c.start << " by " << c.step << (c.loop ? " looping" : "");
        EXPECT_EQ(Ctrl().IsRunning(), c.runningAtEnd) << "from " << c.start << " by " << c.step;
    }
}

TEST_F(AutoRunCase, ARecordingOfOneSampleOrAStoredStepOfAnySizeStaysInside)
{
    Open(1);
    Press(CAutoRunCtrl::kRun);
    for (int i = 0; i < 3; ++i) {
        Ctrl().Tick();
        Carry();
        EXPECT_EQ(Position(), 0);
    }
    Open(1000);
    SetStep(INT64_MAX);
    Window().SetI32(CAutoRunCtrl::kLoopField, 1);
    SetPosition(500);
    Press(CAutoRunCtrl::kRun);
    Carry();
    Ctrl().Tick();
    Carry();
    EXPECT_GE(Position(), 0);
    EXPECT_LT(Position(), 1000);
}

TEST_F(AutoRunCase, AHeldForwardButtonWaitsFiveTicksThenAccelerates)
{
    Open(1000);
    SetPosition(10);
    g_held = true;
    ASSERT_EQ(Press(CAutoRunCtrl::kForward), 1);
    EXPECT_EQ(Ctrl().PressedButton(), CAutoRunCtrl::kForward);
    Carry();
    EXPECT_EQ(Position(), 11);
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_EQ(Ctrl().Tick(), 0) << "idle tick " << tick;
        EXPECT_FALSE(Carry());
    }
    std::vector<int64_t> moves;
    for (int tick = 0; tick < 4; ++tick) {
        const int64_t before = Position();
        EXPECT_EQ(Ctrl().Tick(), 1);
        Carry();
        moves.push_back(Position() - before);
    }
    EXPECT_EQ(moves, (std::vector<int64_t>{2, 3, 4, 5}));
    for (int tick = 0; tick < 60; ++tick) {
        Ctrl().Tick();
        Carry();
    }
    EXPECT_EQ(Position(), 999) << "never past the last sample";
    g_held = false;
    EXPECT_EQ(Ctrl().Tick(), 1) << "the button went up: let go";
    EXPECT_EQ(Ctrl().PressedButton(), 0);

    // Back: one at once, never below 0; a second press on the held button lets it go.
    SetPosition(1);
    g_held = true;
    Press(CAutoRunCtrl::kBack);
    Carry();
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(Press(CAutoRunCtrl::kBack), 1);
    EXPECT_EQ(Ctrl().PressedButton(), 0);
    EXPECT_EQ(Ctrl().OnButtonDown(platform::Point{5, 300}), 0) << "a press outside the control";
}

} // namespace
