// Start and Stop of a run in the program a user starts, against the
// simulated instrument. A start that takes longer than a moment shows the
// window busy until the instrument records. And, run by hand, how long Start
// and Stop of a PC recording take at 10 ms, 100 ms and 1 s: from the menu
// command to the command's return, to the instrument's start ("ERS") or stop
// ("ELR") command, to the first sample and to the saved file. Figures only,
// printed for a person to read; nothing here asserts a time:
//   app_e2e_tests --gtest_also_run_disabled_tests --gtest_filter='RunStartStop.DISABLED_*'

#include "RecordingRoad.h"

#include "TW8400/DevTW2200.h"
#include "app/shell/MessageLine.h"
#include "app/shell/TreeData.h"
#include "platform/core/Clock.h"
#include "platform/ui/WaitCursor.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Notes, from a thread of its own, when the instrument first receives each
// of the commands watched after a mark.
class CommandClock {
public:
    explicit CommandClock(kxsim::SimInstrument& sim) : m_sim(sim)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~CommandClock()
    {
        m_stop = true;
        m_thread.join();
    }
    // From now on: the first time each of the commands arrives.
    void Mark(std::vector<std::string> commands)
    {
        std::lock_guard lock(m_lock);
        m_sim.ClearReceived();
        m_start = platform::MonotonicMs();
        m_watched = std::move(commands);
        m_seen.assign(m_watched.size(), -1);
    }
    // The commands received since the mark, the instrument's data reads
    // left out, in order.
    std::string Commands()
    {
        std::lock_guard lock(m_lock);
        std::string out;
        for (const std::string& l : m_sim.Received())
            if (l.rfind("RRB", 0) != 0)
                out += l.substr(0, 3) + " ";
        return out;
    }
    // Milliseconds from the mark to the command's arrival; -1 not yet.
    int64_t At(const std::string& command)
    {
        std::lock_guard lock(m_lock);
        for (size_t i = 0; i < m_watched.size(); ++i)
            if (m_watched[i] == command)
                return m_seen[i];
        return -1;
    }

private:
    void Run()
    {
        while (!m_stop) {
            {
                std::lock_guard lock(m_lock);
                const std::vector<std::string> lines = m_sim.Received();
                const int64_t now = platform::MonotonicMs() - m_start;
                for (size_t i = 0; i < m_watched.size(); ++i)
                    if (m_seen[i] < 0)
                        for (const std::string& l : lines)
                            if (l.rfind(m_watched[i], 0) == 0) {
                                m_seen[i] = now;
                                break;
                            }
            }
            platform::SleepMs(1);
        }
    }

    kxsim::SimInstrument& m_sim;
    std::mutex m_lock;
    std::vector<std::string> m_watched;
    std::vector<int64_t> m_seen;
    int64_t m_start = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class RunStartStop : public RecordingRoad {
protected:
    InProcessInstrument instrument;
};

// The instrument is slow to start measuring: meanwhile the window shows the
// wait cursor and says it is starting; once the samples come both go.
TEST_F(RunStartStop, AStartThatTakesLongerThanAMomentShowsTheWindowBusy)
{
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(2);
    SetRuns(1, 0, 100, folder.Path("records"), "Busy");
    // The instrument answers the start once the window was seen busy, or
    // late, short of the answer's time-out (10 s): on a busy machine the
    // window's own work at the start (the 300 channel nodes told of the
    // applied settings) can take seconds, more so in the sanitizer builds.
    const int delayMs = 9000;
    instrument.sim.SetAnswerDelay("ERS", int64_t(delayMs) * 1000);
    const auto clicked = std::chrono::steady_clock::now();
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    const auto menuMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked);
    const std::string starting = "Starting: the instruments are being prepared...";
    ASSERT_TRUE(WaitFor([&] { return platform::WaitCursor::IsShown() && Frame().GetMessageLine()->GetText() == starting; },
                        delayMs))
        << Frame().GetMessageLine()->GetText() << "; the start's menu command took " << menuMs.count() << " ms, "
        << Project()->Device(0)->GetSampleCount() << " samples";
    EXPECT_EQ(Project()->Device(0)->GetSampleCount(), 0) << "the instrument has not started yet";
    Settle(200);
    Shot(MainWindow(), "start-busy");
    instrument.sim.SetAnswerDelay("ERS", 0);
    ASSERT_TRUE(WaitFor([&] { return Project()->Device(0)->GetSampleCount() > 0; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return !platform::WaitCursor::IsShown(); }, 5000)) << "the window stays busy";
    EXPECT_TRUE(WaitFor([&] { return Frame().GetMessageLine()->GetText() == "Measure Start(PC)"; }, 5000))
        << Frame().GetMessageLine()->GetText();
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 20000));
}

TEST_F(RunStartStop, DISABLED_StartAndStopAtEachInterval)
{
    ASSERT_TRUE(instrument.Start(2, 10, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(20);
    // KX_ANSWER_MS: every answer that much late, as an instrument on a LAN
    // answers (0 unless set).
    const char* late = std::getenv("KX_ANSWER_MS");
    const int64_t lateUs = late ? std::atoll(late) * 1000 : 0;
    if (lateUs > 0)
        for (const char* m : {"RRB", "ERS", "ERE", "ELR", "SSM", "SSI", "SMS", "SIG", "SII", "SIS", "SRD", "ILS",
                              "IFC", "SSG", "SST", "SEG", "SET", "SPG", "SAC", "SSA", "SEA", "SPA", "SSL", "SEL",
                              "SPL", "SAP", "SAM", "SCA", "SUS", "SGR", "SIB", "IUS", "SPI", "SGS"})
            instrument.sim.SetAnswerDelay(m, lateUs);
    std::printf("every answer %lld ms late\n", (long long)(lateUs / 1000));
    // KX_SHOW_LIST=1: the channel list stands in the settings pane meanwhile,
    // showing the instrument's present values.
    if (const char* list = std::getenv("KX_SHOW_LIST"); list && *list == '1') {
        CMeasureDoc* doc = Project();
        CTreeData* node = FirstNodeOfKind(doc->DeviceNode(0)->FirstChild(), TreeKind::kDeviceItem);
        ASSERT_NE(node, nullptr);
        doc->OpenSettingPage(node, true);
        Settle(500);
        std::printf("the channel list is shown\n");
    }
    CommandClock clock(instrument.sim);
    const std::string records = folder.Path("records");
    for (int interval : {10, 100, 1000}) {
        for (int round = 0; round < 2; ++round) {
            const std::string base = "T" + std::to_string(interval) + "_" + std::to_string(round);
            SetRuns(1, 0, interval, records, base);
            // The instrument scans at the recording's interval, as a user sets it.
            if (auto* tw = dynamic_cast<CDevTW2200*>(Project()->Device(0)))
                tw->SetScanInterval_TW8(interval / 10);
            Settle(300);
            clock.Mark({"ERS", "ELR"});
            QElapsedTimer timer;
            timer.start();
            ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
            const int64_t startReturned = timer.elapsed();
            ASSERT_TRUE(WaitFor([&] { return Project()->Device(0)->GetSampleCount() > 0; }, 20000));
            const int64_t firstSample = timer.elapsed();
            const int64_t startCommand = clock.At("ERS");
            const std::string startCommands = clock.Commands();
            // KX_RUN_MS: how long each run records (at least three samples).
            const char* runMs = std::getenv("KX_RUN_MS");
            Settle(std::max(runMs ? std::atoi(runMs) : 1500, 3 * interval));

            clock.Mark({"ELR", "ERE"});
            timer.restart();
            ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
            const int64_t stopReturned = timer.elapsed();
            const std::string smf = records + "/USER/" + SysData().m_strToday + "/" + base + ".smf";
            ASSERT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && std::filesystem::exists(smf); },
                                30000));
            const int64_t saved = timer.elapsed();
            ASSERT_TRUE(WaitFor([&] { return Frame().GetMessageLine()->GetText() == "Measure End"; }, 30000));
            const int64_t told = timer.elapsed();
            std::printf("%5d ms run %d: Start returns %5lld ms, ERS at %5lld ms, first sample %5lld ms | "
                        "Stop returns %5lld ms, ELR at %5lld ms, file saved %5lld ms, \"Measure End\" %5lld ms\n",
                        interval, round, (long long)startReturned, (long long)startCommand, (long long)firstSample,
                        (long long)stopReturned, (long long)clock.At("ELR"), (long long)saved, (long long)told);
            if (round == 0)
                std::printf("      start sends: %s\n      stop sends: %s\n", startCommands.c_str(),
                            clock.Commands().c_str());
            std::fflush(stdout);
        }
    }
    StopProgram();
}

} // namespace
