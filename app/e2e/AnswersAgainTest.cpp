// The message line while a recording's instrument falls silent and after it
// answers again, on the simulated instrument of each family: the time-out
// shows while it is silent, and gives way to how long it was silent once it
// answers ("Device 1 answers again after 2.3 s"); the run goes on. A message
// that took the line meanwhile stays.

#include "RecordingRoad.h"

#include "app/shell/MessageLine.h"
#include "platform/core/Profile.h"

#include <QElapsedTimer>

#include <regex>

namespace {

class AnswersAgain : public RecordingRoad, public ::testing::WithParamInterface<bool> {
protected:
    bool Tw2200() const { return GetParam(); }
    std::string Name(const std::string& what) const { return what + (Tw2200() ? "_tw2200" : "_tw8400"); }
    std::string Line() { return Frame().GetMessageLine()->GetText(); }
    int64_t Samples() { return Project()->Device(0) ? Project()->Device(0)->GetSampleCount() : 0; }

    void Begin()
    {
        // The instrument may be silent for twenty seconds before the run ends.
        platform::ProfileWriteInt("NETWORK", "RECV_TIMEOUT", 20000, folder.Ini());
        m_instrument = std::make_unique<InProcessInstrument>(Tw2200() ? kxsim::SimDialect::Tw2200()
                                                                      : kxsim::SimDialect::Tw8400());
        ASSERT_TRUE(m_instrument->Start(1, 100, folder.Ini()));
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(10);
        SetRuns(1, 0, 100, folder.Path("records"), Name("silence"));
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
            << SysData().GetMessageText();
        ASSERT_TRUE(WaitFor([&] { return Samples() > 10; }, 20000 * testing_support::kSlowdown));
    }
    // The instrument falls silent until the message line tells so; the time
    // it was silent, in ms.
    int64_t FallSilent(const std::string& shot)
    {
        QElapsedTimer silent;
        silent.start();
        m_instrument->sim.SetSilent(true);
        EXPECT_TRUE(WaitFor([&] { return Line().find("Data reception time-out") != std::string::npos; }, 15000))
            << Line();
        EXPECT_EQ(Line(), "Device 1: (9)Data reception time-out");
        Settle(200);
        Shot(MainWindow(), shot);
        return silent.elapsed();
    }

    std::unique_ptr<InProcessInstrument> m_instrument;
};

TEST_P(AnswersAgain, TheTimeOutGivesWayOnceTheInstrumentAnswersAgain)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    QElapsedTimer silence;
    silence.start();
    FallSilent(Name("answers-again-silent"));
    Settle(500);
    m_instrument->sim.SetSilent(false);
    const int64_t silentMs = silence.elapsed();
    const std::regex told("Device 1 answers again after ([0-9]+)\\.([0-9]) s");
    std::string line;
    std::smatch m;
    ASSERT_TRUE(WaitFor([&] {
        line = Line();
        return std::regex_match(line, m, told);
    }, 10000)) << "the message line still says: " << Line();
    Settle(200);
    Shot(MainWindow(), Name("answers-again"));
    const int64_t toldMs = std::stoll(m[1].str()) * 1000 + std::stoll(m[2].str()) * 100;
    // From the last answer before the silence to the first after it: the
    // silence, then at most the question it left unanswered (a wait of 3 s),
    // the pause after that pass (0.2 s) and the next read, in tenths.
    EXPECT_GE(toldMs, 800) << line;
    EXPECT_LE(toldMs, silentMs + 3000 + 200 + 500) << line;
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD) << "the run goes on";
    const int64_t seen = Samples();
    EXPECT_TRUE(WaitFor([&] { return Samples() > seen + 5; }, 10000));
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    EXPECT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && Line() == "Measure End"; }, 30000))
        << Line();
}

// A message that replaced the time-out on the line is not hidden by the
// instrument answering again.
TEST_P(AnswersAgain, AnotherMessageOnTheLineStays)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    FallSilent(Name("answers-again-other-silent"));
    SysData().SetLastErrorText("Device 2: (30)Reception error", kMessageErrorBack);
    m_instrument->sim.SetSilent(false);
    const int64_t seen = Samples();
    ASSERT_TRUE(WaitFor([&] { return Samples() > seen + 5; }, 15000)) << "the run did not go on";
    Settle(300);
    EXPECT_EQ(Line(), "Device 2: (30)Reception error");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    EXPECT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 30000)) << Line();
}

INSTANTIATE_TEST_SUITE_P(Families, AnswersAgain, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TW2200" : "TW8400");
                         });

} // namespace
