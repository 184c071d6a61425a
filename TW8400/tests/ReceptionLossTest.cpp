// Runs of the TW8400 family whose answers give no sample: four units at
// 10 ms whose slow answers let the instrument's buffer overflow until its
// units no longer hand out the same scan, and data answers of the other
// form than the one set. The scans after the last sample count as lost,
// and answers that cannot be used are told within seconds and name the
// run's error.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "TW8400/tests/LossRoad.h"

using namespace tw8400test;

namespace {

TEST(ReceptionLoss, SlowAnswersOfFourUnitsAtTenMillisecondsCountEveryScanNotRecorded)
{
    LossRoad road(kxsim::SimDialect::Tw8400(), new CDevTW2200(), 4);
    road.sim.SetScanBacklog(100);
    road.sim.SetAnswerDelay("RRB", 4000);
    road.Open();
    road.Record(10, false, false);
    road.Sleep(5000);
    const int64_t taken = road.Stop();
    road.sim.SetAnswerDelay("RRB", 0);
    const auto ending = road.Notices();
    const CDevice::ScanLosses losses = road.Losses();
    const auto rows = road.Rows();
    EXPECT_EQ(losses.silent + losses.unusable, 0);
    // Fewer than two reads an interval, as on a machine far busier than the
    // answers' delay, seldom or never let four units meet on a scan: then
    // without a sample every scan from the go still counts.
    const auto received = road.sim.Received();
    const auto reads = std::count_if(received.begin(), received.end(),
                                     [](const std::string& line) { return line.rfind("RRB", 0) == 0; });
    if (rows.empty() && reads < 2 * taken) {
        EXPECT_LE(std::llabs(losses.Lost() - (taken - road.takenAtGo)), 1)
            << losses.Lost() << " lost, " << taken - road.takenAtGo << " taken from the go; " << reads
            << " reads of " << taken << " scans";
        return;
    }
    ASSERT_FALSE(rows.empty()) << reads << " reads of " << taken << " scans";
    EXPECT_EQ(ending.code, std::optional<int>(CDevTW2200::kErrOverrun));
    EXPECT_GT(losses.overflowed, 0);
    // Every scan from the first sample to the stop is recorded or counted.
    EXPECT_LE(std::llabs(int64_t(rows.size()) + losses.Lost() - (taken - rows.front().values[0])), 1)
        << rows.size() << " recorded, " << losses.Lost() << " lost, scans from " << rows.front().values[0]
        << " to " << taken - 1;
}

// The instrument answers in the other form than the one set: the window is
// told within seconds, the run ends with the error that names the cause,
// and every scan from the go to the stop counts as lost to it.
TEST(ReceptionLoss, AnswersOfTheOtherFormAreToldAndEveryScanIsCounted)
{
    struct Case {
        const char* what;
        int set;        // RRB_ANSWER_TYPE
        int instrument; // the form the instrument answers in
    } cases[] = {{"28 bytes set, 26 answered", 0, 1}, {"26 bytes set, 28 answered", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LossRoad road(kxsim::SimDialect::Tw8400(), new CDevTW2200());
        road.ini.Write("TW8400", "RRB_ANSWER_TYPE", std::to_string(c.set));
        road.sim.SetSampleAnswerType(c.instrument);
        road.Open();
        road.Record(100, false, false);
        const auto told = WaitForNotice(road.owner, LossRoad::kMsg, int32_t(CDevTW2200::kNoticeStatusText), 6000);
        ASSERT_TRUE(told.has_value()) << "the window was not told";
        EXPECT_EQ((told->lParam >> 16) & 0xFFFF, CDevTW2200::kErrAnswersOtherForm);
        const int64_t taken = road.Stop();
        EXPECT_EQ(road.Notices().code, std::optional<int>(CDevTW2200::kErrAnswersOtherForm));
        EXPECT_TRUE(road.Rows().empty());
        const CDevice::ScanLosses losses = road.Losses();
        EXPECT_EQ(losses.unusable, losses.Lost());
        EXPECT_LE(std::llabs(losses.unusable - (taken - road.takenAtGo)), 1)
            << losses.unusable << " counted, " << taken - road.takenAtGo << " taken from the go to the stop";
        EXPECT_EQ(road.ErrorText(CDevTW2200::kErrAnswersOtherForm).rfind(
                      "The instrument's data answers are of the other form than the one set", 0),
                  0u);
    }
}

} // namespace
