// The sample read: both binary answer forms byte by byte, scans delivered once
// each per unit from the simulated clock, and the signal generators.

#include "testing/sim/SimInstrument.h"

#include "platform/core/Bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kxsim;

namespace {

std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s += char(uint8_t(v));
    return s;
}

// Channels 1..10 read 0x1234, -2, 0, 1, 32767, -32768, 256, 255, -256, 10.
void SetKnownValues(SimInstrument& sim)
{
    const int32_t v[10] = {0x1234, -2, 0, 1, 32767, -32768, 256, 255, -256, 10};
    for (int i = 0; i < 10; ++i)
        sim.SetSignal(i + 1, SimSignal::Constant(v[i]));
}

const std::string kKnownValueBytes = Bytes({0x12, 0x34, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x01, 0x7F, 0xFF,
                                            0x80, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x0A});

int16_t ValueOf(const std::string& answer28, int i)
{
    return int16_t((uint8_t(answer28[8 + 2 * i]) << 8) | uint8_t(answer28[9 + 2 * i]));
}

uint32_t CounterIn(const std::string& answer28)
{
    return (uint32_t(uint8_t(answer28[4])) << 24) | (uint32_t(uint8_t(answer28[5])) << 16) |
           (uint32_t(uint8_t(answer28[6])) << 8) | uint32_t(uint8_t(answer28[7]));
}

} // namespace

TEST(SimSamples, LongFormIsByteExact)
{
    SimInstrument sim;
    SetKnownValues(sim);
    ASSERT_EQ(sim.Handle("ERS 0\r"), "*00\r");
    EXPECT_EQ(sim.Handle("RRB 1\r"), Bytes({'*', 0, 0, 0, 0, 0, 0, 0}) + kKnownValueBytes);
    // No new scan yet: "*", the no-data bit, the second status byte, CR.
    EXPECT_EQ(sim.Handle("RRB 1\r"), Bytes({'*', 0x04, 0x00, '\r'}));
    sim.Clock().AdvanceMs(1000); // the default scan interval: the counter counts hundredths
    EXPECT_EQ(sim.Handle("RRB 1\r"), Bytes({'*', 0, 0, 0, 0, 0, 0, 100}) + kKnownValueBytes);
}

TEST(SimSamples, ShortFormIsByteExact)
{
    SimInstrument sim;
    SetKnownValues(sim);
    sim.SetSampleAnswerType(1);
    sim.Handle("ERS 0\r");
    sim.Clock().AdvanceMs(2000);
    EXPECT_EQ(sim.Handle("RRB 1\r"), Bytes({'*', 0, 0, 0, 0, 0}) + kKnownValueBytes);
    EXPECT_EQ(sim.Handle("RRB 1\r"), Bytes({'*', 0, 0, 0, 0, 100}) + kKnownValueBytes);
    EXPECT_EQ(sim.Handle("RRB 1\r"), Bytes({'*', 0, 0, 0, 0, 200}) + kKnownValueBytes);
    // Without valid data the short form still comes whole, values zero.
    EXPECT_EQ(sim.Handle("RRB 1\r"), Bytes({'*', 0x40}) + std::string(24, '\0'));
}

struct FlagCase {
    bool flagA, flagB;
    uint8_t status;
    std::string longHead;  // bytes 1..3 of the 28-byte form
    uint8_t shortStatus;   // byte 1 of the 26-byte form
    std::string longNoData; // the 28-byte form without data
};

TEST(SimSamples, FlagsLandInTheirStatusBits)
{
    const FlagCase cases[] = {
        {false, false, 0x00, Bytes({0x00, 0x00, 0x00}), 0x00, Bytes({'*', 0x04, 0x00, '\r'})},
        {true, false, 0x00, Bytes({0x00, 0x04, 0x00}), 0x04, Bytes({'*', 0x04, 0x04, '\r'})},
        {false, true, 0x00, Bytes({0x01, 0x00, 0x00}), 0x10, Bytes({'*', 0x05, 0x00, '\r'})},
        {true, true, 0x5A, Bytes({0x01, 0x04, 0x5A}), 0x14, Bytes({'*', 0x05, 0x04, '\r'})},
    };
    for (const auto& c : cases) {
        SimInstrument sim;
        sim.SetSampleFlags(c.flagA, c.flagB, c.status);
        sim.Handle("ERS 0\r");
        const std::string a = sim.Handle("RRB 1\r");
        ASSERT_EQ(a.size(), 28u);
        EXPECT_EQ(a.substr(1, 3), c.longHead);
        EXPECT_EQ(sim.Handle("RRB 1\r"), c.longNoData);

        sim.SetSampleAnswerType(1);
        sim.Clock().AdvanceMs(1000);
        const std::string b = sim.Handle("RRB 1\r");
        ASSERT_EQ(b.size(), 26u);
        EXPECT_EQ(uint8_t(b[1]), c.shortStatus);
        EXPECT_EQ(uint8_t(sim.Handle("RRB 1\r")[1]), c.shortStatus | 0x40);
    }
}

TEST(SimSamples, EachUnitDeliversEveryScanOnceInOrder)
{
    SimInstrument sim;
    sim.SetUnit(3, -6, "TW-X10");
    sim.SetSignal(1, SimSignal::Ramp(10, 3));
    sim.SetSignal(30, SimSignal::Ramp(-5, -1));
    ASSERT_EQ(sim.Handle("SSI 0, 0.010000\r"), "*00\r");
    sim.Clock().AdvanceMs(40); // scans 0..4 taken
    for (uint32_t k = 0; k <= 4; ++k) {
        const std::string a = sim.Handle("RRB 1\r");
        ASSERT_EQ(a.size(), 28u);
        EXPECT_EQ(CounterIn(a), k);
        EXPECT_EQ(ValueOf(a, 0), 10 + 3 * int(k));
    }
    EXPECT_EQ(sim.Handle("RRB 1\r").size(), 4u);
    // Unit 3 was not read yet: its scans are all still there.
    const std::string u3 = sim.Handle("RRB 3\r");
    EXPECT_EQ(CounterIn(u3), 0u);
    EXPECT_EQ(ValueOf(u3, 9), -5);
    EXPECT_EQ(ValueOf(sim.Handle("RRB 3\r"), 9), -6);
}

TEST(SimSamples, NewScanIntervalOrMeasuringStartRestartsScanNumbers)
{
    SimInstrument sim;
    sim.Clock().AdvanceMs(5000);
    sim.Handle("RRB 1\r");
    sim.Handle("SSI 0, 0.100000\r");
    EXPECT_EQ(sim.ScanIntervalUs(), 100000);
    EXPECT_EQ(CounterIn(sim.Handle("RRB 1\r")), 0u);
    sim.Clock().AdvanceMs(300);
    sim.Handle("ERS 0\r");
    EXPECT_EQ(CounterIn(sim.Handle("RRB 1\r")), 0u);
    EXPECT_EQ(sim.Handle("RRB 1\r").size(), 4u);
}

TEST(SimSamples, BacklogKeepsOnlyTheNewestScans)
{
    SimInstrument sim;
    sim.Handle("SSI 0, 0.010000\r");
    sim.Clock().AdvanceMs((SimInstrument::kScanBacklog + 100) * 10);
    EXPECT_EQ(CounterIn(sim.Handle("RRB 1\r")), 101u);
}

TEST(SimSamples, SignalsGiveExactValues)
{
    SimInstrument sim;
    sim.Handle("SSI 0, 0.010000\r");
    sim.SetSignal(1, SimSignal::Sine(1000.0, 5.0, 100.0)); // a period is 20 scans
    sim.SetSignal(2, SimSignal::Sequence({5, -5, 7}));
    sim.SetSignal(3, SimSignal::Sequence({5, -5, 7}, false));
    sim.SetSignal(4, SimSignal::Ramp(32760, 5));
    sim.SetSignal(5, SimSignal::Ramp(-32760, -5));
    sim.Clock().AdvanceMs(150);
    std::vector<std::string> a;
    for (int k = 0; k <= 15; ++k)
        a.push_back(sim.Handle("RRB 1\r"));
    EXPECT_EQ(ValueOf(a[0], 0), 100);
    EXPECT_EQ(ValueOf(a[5], 0), 1100);
    EXPECT_EQ(ValueOf(a[10], 0), 100);
    EXPECT_EQ(ValueOf(a[15], 0), -900);
    EXPECT_EQ(ValueOf(a[3], 1), 5);
    EXPECT_EQ(ValueOf(a[4], 1), -5);
    EXPECT_EQ(ValueOf(a[3], 2), 7);
    EXPECT_EQ(ValueOf(a[9], 2), 7);
    EXPECT_EQ(ValueOf(a[1], 3), 32765);
    EXPECT_EQ(ValueOf(a[2], 3), 32767); // clamped, not wrapped
    EXPECT_EQ(ValueOf(a[15], 4), -32768);
    EXPECT_EQ(SimSignal::Sequence({}).ValueAt(3, 0.0), 0);
}

TEST(SimSamples, WallTimeProducesScansByItself)
{
    SimInstrument sim;
    sim.Handle("SSI 0, 0.010000\r");
    sim.Clock().SetWallTime(true);
    sim.Handle("ERS 0\r");
    uint32_t last = 0;
    int valid = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (valid < 5 && std::chrono::steady_clock::now() < deadline) {
        const std::string a = sim.Handle("RRB 1\r");
        if (a.size() == 28) {
            if (valid) {
                EXPECT_EQ(CounterIn(a), last + 1);
            }
            last = CounterIn(a);
            ++valid;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(valid, 5);
    // Manual steps still add on top of wall time.
    const int64_t before = sim.Clock().NowUs();
    sim.Clock().AdvanceMs(1000);
    EXPECT_GE(sim.Clock().NowUs(), before + 1000000);
    sim.Clock().SetWallTime(false);
    const int64_t frozen = sim.Clock().NowUs();
    EXPECT_EQ(sim.Clock().NowUs(), frozen);
}

// Measuring mode started again while it runs, or the interval in use sent
// again, leaves the units' scans as they were: a PC that does not read them
// away gets them on its next start.
TEST(SimSamples, RepeatedStartOrSameIntervalKeepsWhatTheUnitsHold)
{
    SimInstrument sim;
    ASSERT_EQ(sim.Handle("SSI 0, 0.010000\r"), "*00\r");
    sim.Handle("ERS 0\r");
    sim.Clock().AdvanceMs(95); // scans 0..9
    EXPECT_EQ(sim.ScansTaken(), 10);
    sim.Handle("ERS 0\r");
    sim.Handle("SSI 0, 0.010000\r");
    EXPECT_EQ(CounterIn(sim.Handle("RRB 1\r")), 0u);
    EXPECT_EQ(sim.ScanTimeUs(3), sim.ScanTimeUs(0) + 30000);
    // Ended and started again, scanning restarts.
    sim.Handle("ERE 0\r");
    sim.Handle("ERS 0\r");
    EXPECT_EQ(sim.ScansTaken(), 1);
    EXPECT_EQ(CounterIn(sim.Handle("RRB 1\r")), 0u);
    EXPECT_EQ(sim.ScanTimeUs(0), sim.Clock().NowUs());
}

TEST(SimSamples, SmallBacklogLosesTheOldestScansOfEachUnitOnItsOwn)
{
    SimInstrument sim;
    sim.SetUnit(2, 1, "TW-V10");
    sim.SetSignal(1, SimSignal::Ramp(0, 1));
    sim.SetSignal(11, SimSignal::Ramp(1000, 1));
    sim.Handle("SSI 0, 0.010000\r");
    sim.SetScanBacklog(4);
    sim.Clock().AdvanceMs(95); // scans 0..9: the units keep 6..9
    const std::string a = sim.Handle("RRB 1\r");
    EXPECT_EQ(CounterIn(a), 6u);
    EXPECT_EQ(ValueOf(a, 0), 6);
    sim.Clock().AdvanceMs(30); // scans 10..12: unit 1 keeps 9..12, unit 2 as well
    EXPECT_EQ(CounterIn(sim.Handle("RRB 1\r")), 9u);
    const std::string b = sim.Handle("RRB 2\r");
    EXPECT_EQ(CounterIn(b), 9u);
    EXPECT_EQ(ValueOf(b, 0), 1009);
}

TEST(SimSamples, AnswerDelayMakesASlowLink)
{
    using namespace std::chrono;
    SimInstrument sim;
    sim.SetAnswerDelay("RRB", 500000);
    const auto t0 = steady_clock::now();
    sim.Handle("RRB 1\r");
    EXPECT_GE(steady_clock::now() - t0, milliseconds(500));
    // Other commands, and the sample read once the delay is taken back, are
    // not held (the bound is far from the delay, not a measure of speed).
    const auto t1 = steady_clock::now();
    sim.Handle("IBS\r");
    sim.SetAnswerDelay("RRB", 0);
    sim.Handle("RRB 1\r");
    EXPECT_LT(steady_clock::now() - t1, milliseconds(400));
}

// A delay names a command's beginning: "RRB 1" holds unit 1's reads and no
// other unit's. Taking it back lets an answer held meanwhile go at once.
TEST(SimSamples, AnswerDelayHoldsWhatItNamesUntilTakenBack)
{
    using namespace std::chrono;
    SimInstrument sim;
    sim.SetAnswerDelay("RRB 1", 20000000);
    const auto t0 = steady_clock::now();
    sim.Handle("RRB 2\r");
    EXPECT_LT(steady_clock::now() - t0, seconds(5)) << "unit 2 is not held";
    steady_clock::time_point answered;
    std::thread reader([&] {
        sim.Handle("RRB 1\r");
        answered = steady_clock::now();
    });
    std::this_thread::sleep_for(milliseconds(300));
    const auto takenBack = steady_clock::now();
    sim.SetAnswerDelay("RRB 1", 0);
    reader.join();
    EXPECT_GE(answered, takenBack) << "unit 1's read was held";
    EXPECT_LT(answered - takenBack, seconds(5)) << "and went once the delay was taken back";
}

// The counter counts the time since scanning started in the family's unit:
// hundredths of a second on a TW8400, tenths on a TW2200, one interval's
// worth a scan; it wraps at 32 bits from wherever it started.
TEST(SimSamples, TheCounterCountsTimeInTheFamilysUnit)
{
    struct Case {
        bool tw2200;
        const char* seconds;
        uint32_t step;
    } cases[] = {
        {false, "0.01", 1},  {false, "0.02", 2},  {false, "0.05", 5},    {false, "0.1", 10},
        {false, "0.2", 20},  {false, "1", 100},   {false, "2.5", 250},   {true, "0.1", 1},
        {true, "0.5", 5},    {true, "1", 10},     {true, "2.5", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tw2200 ? "TW2200 " : "TW8400 ") + c.seconds);
        SimInstrument sim(c.tw2200 ? SimDialect::Tw2200() : SimDialect::Tw8400());
        sim.SetSetting("SSI", {}, {"0", c.seconds});
        sim.SetCounterOrigin(0xFFFFFFFFu - c.step); // the wrap between the second and third scan
        sim.Clock().Advance(3 * sim.ScanIntervalUs());
        const std::string command = c.tw2200 ? "RRB 0\r" : "RRB 1\r";
        for (uint32_t k = 0; k <= 3; ++k) {
            const std::string a = sim.Handle(command);
            ASSERT_EQ(a.size(), c.tw2200 ? 26u : 28u);
            const uint32_t counter = platform::GetU32BE(reinterpret_cast<const uint8_t*>(a.data()) + (c.tw2200 ? 2 : 4));
            EXPECT_EQ(counter, uint32_t(0xFFFFFFFFu - c.step + k * c.step)) << k;
            EXPECT_EQ(counter, sim.CounterOf(k));
        }
    }
}

// A scan the instrument flags invalid comes whole with the no-valid-data
// bit, its counter or (an instrument that copies none) 0 in the counter's
// place; "nothing new" stays the short answer.
TEST(SimSamples, FlaggedScansComeWhole)
{
    for (int answerType : {0, 1})
        for (bool withCounter : {true, false}) {
            SCOPED_TRACE(std::to_string(answerType) + (withCounter ? " with its counter" : " without a counter"));
            SimInstrument sim;
            SetKnownValues(sim);
            sim.SetSampleAnswerType(answerType);
            sim.SetSetting("SSI", {}, {"0", "0.1"});
            sim.FlagScansInvalid(1, 2, withCounter);
            sim.Clock().Advance(3 * sim.ScanIntervalUs());
            const size_t whole = answerType ? 26 : 28;
            const size_t counterAt = answerType ? 2 : 4;
            const uint8_t invalidBit = answerType ? 0x40 : 0x04;
            for (uint32_t k = 0; k <= 3; ++k) {
                const bool flagged = k == 1 || k == 2;
                const std::string a = sim.Handle("RRB 1\r");
                ASSERT_EQ(a.size(), whole) << k;
                EXPECT_EQ(platform::GetU32BE(reinterpret_cast<const uint8_t*>(a.data()) + counterAt),
                          flagged && !withCounter ? 0u : 10 * k);
                EXPECT_EQ((uint8_t(a[1]) & invalidBit) != 0, flagged) << k;
            }
            // "Nothing new": the 28-byte form's is "*", its two status bytes
            // and CR, with no counter to read; the 26-byte form's is whole.
            const std::string none = sim.Handle("RRB 1\r");
            ASSERT_EQ(none.size(), answerType ? whole : 4u);
            EXPECT_TRUE((uint8_t(none[1]) & invalidBit) != 0);
            if (answerType)
                EXPECT_EQ(platform::GetU32BE(reinterpret_cast<const uint8_t*>(none.data()) + counterAt), 0u);
            else
                EXPECT_EQ(none.back(), '\r');
        }
}

// A silent instrument answers nothing and carries nothing out, but scans on
// and keeps its scans; a restart of its count starts from scan 0 again.
TEST(SimSamples, SilenceAndARestartedCount)
{
    SimInstrument sim;
    sim.SetSetting("SSI", {}, {"0", "0.1"});
    sim.SetSilent(true);
    sim.Clock().Advance(2 * sim.ScanIntervalUs());
    EXPECT_EQ(sim.Handle("RRB 1\r"), "");
    EXPECT_EQ(sim.Handle("SSI 0, 1.000000\r"), "");
    sim.SetSilent(false);
    EXPECT_EQ(sim.ScanIntervalUs(), 100000);
    for (uint32_t k = 0; k <= 2; ++k)
        EXPECT_EQ(CounterIn(sim.Handle("RRB 1\r")), 10 * k);
    sim.Clock().Advance(sim.ScanIntervalUs());
    sim.RestartCounting();
    EXPECT_EQ(CounterIn(sim.Handle("RRB 1\r")), 0u);
}
