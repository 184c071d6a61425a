// Faults injected into the simulated instrument's answers.

#include "testing/sim/SimInstrument.h"

#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kxsim;

TEST(SimFaults, EachKindSpoilsTheNextAnswer)
{
    struct Case {
        SimFault fault;
        const char* command;
        std::string answer;
        bool drop;
    };
    const Case cases[] = {
        {{SimFaultKind::Silence}, "ISI\r", "", false},
        {{SimFaultKind::ErrorAnswer, 1}, "ISI\r", "e01\r", false},
        {{SimFaultKind::ErrorAnswer, 6}, "ISI\r", "e06\r", false},
        {{SimFaultKind::StrayLineFeed}, "ISI\r", "*00 0,1.000000\r\n", false},
        {{SimFaultKind::StrayLineFeed, 1}, "ISI\r", "\n*00 0,1.000000\r", false},
        {{SimFaultKind::ShortAnswer}, "ISI\r", "*00 0,1\r", false},
        {{SimFaultKind::ShortAnswer, 5}, "ISI\r", "*00 0\r", false},
        {{SimFaultKind::ShortAnswer, 3}, "SBS 1\r", "*00\r", false}, // nothing left to cut
        {{SimFaultKind::DropConnection}, "ISI\r", "", true},
    };
    for (const auto& c : cases) {
        SimInstrument sim;
        sim.InjectFault(c.fault);
        const SimReply r = sim.Reply(c.command);
        EXPECT_EQ(r.bytes, c.answer) << c.command << " fault " << int(c.fault.kind);
        EXPECT_EQ(r.drop, c.drop);
        EXPECT_EQ(sim.PendingFaults(), 0u);
        EXPECT_EQ(sim.Handle("ISI\r"), "*00 0,1.000000\r"); // used up
    }
}

TEST(SimFaults, RefusedOrUnheardCommandsAreNotCarriedOut)
{
    for (SimFault f : {SimFault{SimFaultKind::Silence}, SimFault{SimFaultKind::ErrorAnswer, 4},
                       SimFault{SimFaultKind::DropConnection}}) {
        SimInstrument sim;
        sim.InjectFault(f);
        sim.Reply("SBS 1\r");
        EXPECT_EQ(sim.Handle("IBS\r"), "*00 0\r");
    }
    // A mangled answer still means the command was carried out.
    SimInstrument sim;
    sim.InjectFault({SimFaultKind::StrayLineFeed});
    EXPECT_EQ(sim.Handle("SBS 1\r"), "*00\r\n");
    EXPECT_EQ(sim.Handle("IBS\r"), "*00 1\r");
}

TEST(SimFaults, InvalidDataFlagsTheSampleReadAndKeepsTheScan)
{
    SimInstrument sim;
    sim.SetSignal(1, SimSignal::Constant(7));
    sim.InjectFault({SimFaultKind::InvalidData});
    // Only the sample read takes it.
    EXPECT_EQ(sim.Handle("IBS\r"), "*00 0\r");
    EXPECT_EQ(sim.Handle("RRB 1\r"), std::string("*\x04\x00\r", 4));
    const std::string a = sim.Handle("RRB 1\r");
    ASSERT_EQ(a.size(), 28u);
    EXPECT_EQ(a[9], 7);

    sim.SetSampleAnswerType(1);
    sim.Clock().AdvanceMs(1000);
    sim.InjectFault({SimFaultKind::InvalidData});
    EXPECT_EQ(sim.Handle("RRB 1\r"), std::string("*\x40", 2) + std::string(24, '\0'));
    EXPECT_EQ(sim.Handle("RRB 1\r").substr(0, 2), std::string("*\0", 2));
}

TEST(SimFaults, ShortBinaryAnswerHasNoEndMark)
{
    SimInstrument sim;
    sim.InjectFault({SimFaultKind::ShortAnswer});
    EXPECT_EQ(sim.Handle("RRB 1\r"), std::string("*\0\0\0\0\0\0\0\0\0\0\0\0\0", 14));
    sim.InjectFault({SimFaultKind::ShortAnswer, 1, "RRB"});
    sim.Clock().AdvanceMs(1000);
    EXPECT_EQ(sim.Handle("RRB 1\r"), "*");
}

TEST(SimFaults, QueueAppliesPerCommandAndForTheNextAnswers)
{
    SimInstrument sim;
    sim.InjectFault({SimFaultKind::ErrorAnswer, 2, "ISI", 2});
    sim.InjectFault({SimFaultKind::Silence, 0, "", 3});
    EXPECT_EQ(sim.PendingFaults(), 2u);
    EXPECT_EQ(sim.Handle("ISI\r"), "e02\r"); // the first entry that fits wins
    EXPECT_EQ(sim.Handle("IBS\r"), "");
    EXPECT_EQ(sim.Handle("XYZ\r"), "");      // an unknown command's answer is spoilt as well
    EXPECT_EQ(sim.Handle("ISI\r"), "e02\r");
    EXPECT_EQ(sim.PendingFaults(), 1u);
    EXPECT_EQ(sim.Handle("ISI\r"), "");
    EXPECT_EQ(sim.PendingFaults(), 0u);
    EXPECT_EQ(sim.Handle("ISI\r"), "*00 0,1.000000\r");

    sim.InjectFault({SimFaultKind::ErrorAnswer, 4, "QQQ"}); // an unknown mnemonic can be aimed at too
    EXPECT_EQ(sim.Handle("IBS\r"), "*00 0\r");
    EXPECT_EQ(sim.Handle("QQQ 1\r"), "e04\r");

    sim.InjectFault({SimFaultKind::Silence, 0, "", 0}); // spoils nothing
    EXPECT_EQ(sim.PendingFaults(), 0u);
    sim.InjectFault({SimFaultKind::Silence, 0, "", 5});
    sim.ClearFaults();
    EXPECT_EQ(sim.Handle("IBS\r"), "*00 0\r");
}

// An instrument that goes silent after a few answers: the fault lets that
// many answers (of its command, when it names one) pass first.
TEST(SimFaults, FaultStartsAfterTheAnswersItLetsPass)
{
    SimInstrument sim;
    sim.InjectFault({SimFaultKind::Silence, 0, "", 1000, 3});
    EXPECT_EQ(sim.Handle("IBS\r"), "*00 0\r");
    EXPECT_EQ(sim.Handle("ISI\r"), "*00 0,1.000000\r");
    EXPECT_EQ(sim.Handle("IBS\r"), "*00 0\r");
    EXPECT_EQ(sim.Handle("IBS\r"), "");
    EXPECT_EQ(sim.Handle("ISI\r"), "");

    SimInstrument aimed;
    aimed.InjectFault({SimFaultKind::ErrorAnswer, 3, "RRB", 2, 1});
    aimed.Clock().AdvanceMs(5000);
    EXPECT_EQ(aimed.Handle("IBS\r"), "*00 0\r"); // not counted: another command
    EXPECT_EQ(aimed.Handle("RRB 1\r").size(), 28u);
    EXPECT_EQ(aimed.Handle("RRB 1\r"), "e03\r");
    EXPECT_EQ(aimed.Handle("RRB 1\r"), "e03\r");
    EXPECT_EQ(aimed.Handle("RRB 1\r").size(), 28u);
    EXPECT_EQ(aimed.PendingFaults(), 0u);
}

// A fault aimed at one unit spoils only the answers to that unit's reads.
TEST(SimFaults, AFaultOnOneUnitLeavesTheOthersAlone)
{
    SimInstrument sim;
    sim.SetUnit(2, 1, "TW-V10", "1.00");
    sim.InjectFault(SimFault{SimFaultKind::ErrorAnswer, 3, "RRB", 2}.OnUnit(2));
    sim.Clock().AdvanceMs(5000);
    EXPECT_EQ(sim.Handle("RRB 1\r").size(), 28u);
    EXPECT_EQ(sim.Handle("RRB 2\r"), "e03\r");
    EXPECT_EQ(sim.Handle("RRB 1\r").size(), 28u);
    EXPECT_EQ(sim.Handle("RRB 2\r"), "e03\r");
    EXPECT_EQ(sim.Handle("RRB 2\r").size(), 28u);
    EXPECT_EQ(sim.PendingFaults(), 0u);
}

// "No data" in the full form: a whole answer with the no-data bit and a
// zero counter, used up only by answers that have nothing new; in either
// family's form.
TEST(SimFaults, NoDataComesWholeWhereTheInstrumentSendsItSo)
{
    SimInstrument sim;
    sim.SetSignal(1, SimSignal::Constant(7));
    sim.InjectFault(SimFault{SimFaultKind::FullNoData, 0, "RRB", 2});
    const std::string scan = sim.Handle("RRB 1\r"); // scan 0: no "no data" yet
    ASSERT_EQ(scan.size(), 28u);
    EXPECT_EQ(sim.PendingFaults(), 1u);
    std::string whole(28, '\0');
    whole[0] = '*';
    whole[1] = 0x04;
    EXPECT_EQ(sim.Handle("RRB 1\r"), whole);
    EXPECT_EQ(sim.Handle("RRB 1\r"), whole);
    EXPECT_EQ(sim.Handle("RRB 1\r"), std::string("*\x04\x00\r", 4)) << "used up";

    SimInstrument tw2200(SimDialect::Tw2200());
    tw2200.SetSetting("IUN", {0}, {"1"});
    tw2200.InjectFault({SimFaultKind::FullNoData});
    ASSERT_EQ(tw2200.Handle("RRB 0\r").size(), 26u);
    EXPECT_EQ(tw2200.Handle("RRB 0\r"), std::string("*\x40", 2) + std::string(24, '\0'));
    EXPECT_EQ(tw2200.Handle("RRB 0\r"), std::string("*\x40", 2));
}

// The other answer form: 26 bytes where 28 are set and the other way
// round; the TW2200's one form gets the 28-byte one.
TEST(SimFaults, TheOtherFormIsTheOtherLength)
{
    SimInstrument sim;
    sim.Clock().AdvanceMs(5000);
    sim.InjectFault({SimFaultKind::OtherForm, 0, "RRB"});
    EXPECT_EQ(sim.Handle("RRB 1\r").size(), 26u);
    EXPECT_EQ(sim.Handle("RRB 1\r").size(), 28u);
    sim.SetSampleAnswerType(1);
    sim.InjectFault({SimFaultKind::OtherForm, 0, "RRB"});
    EXPECT_EQ(sim.Handle("RRB 1\r").size(), 28u);
    EXPECT_EQ(sim.Handle("RRB 1\r").size(), 26u);

    SimInstrument tw2200(SimDialect::Tw2200());
    tw2200.SetSetting("IUN", {0}, {"1"});
    tw2200.InjectFault({SimFaultKind::OtherForm});
    EXPECT_EQ(tw2200.Handle("RRB 0\r").size(), 28u);
    EXPECT_EQ(tw2200.Handle("RRB 0\r").size(), 2u);
}

// An answer held past the PC's wait: carried out at once (the scan is the
// one of the moment it was asked), sent only after the hold; clearing the
// faults sends it at once.
TEST(SimFaults, AHeldAnswerIsCarriedOutAtOnceAndSentLate)
{
    SimInstrument sim;
    sim.SetSignal(1, SimSignal::Ramp(0, 1));
    sim.Clock().SetWallTime(false);
    sim.InjectFault({SimFaultKind::HeldAnswer, 300, "RRB"});
    const auto t0 = std::chrono::steady_clock::now();
    std::string held;
    std::thread asker([&] { held = sim.Handle("RRB 1\r"); });
    ASSERT_TRUE(testing_support::WaitUntil([&] { return sim.PendingFaults() == 0; }));
    // The engine answers others meanwhile.
    EXPECT_EQ(sim.Handle("IBS\r"), "*00 0\r");
    sim.Clock().AdvanceMs(1000);
    asker.join();
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
    ASSERT_EQ(held.size(), 28u);
    EXPECT_EQ(held[9], 0) << "the scan of the moment it was asked";
    EXPECT_EQ(sim.Handle("RRB 1\r")[9], 1);

    sim.InjectFault({SimFaultKind::HeldAnswer, 60000, "RRB"});
    std::thread late([&] { held = sim.Handle("RRB 1\r"); });
    ASSERT_TRUE(testing_support::WaitUntil([&] { return sim.PendingFaults() == 0; }));
    const auto t1 = std::chrono::steady_clock::now();
    sim.ClearFaults();
    late.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::seconds(10));
    EXPECT_EQ(held, std::string("*\x04\x00\r", 4)) << "nothing new since";
}

// Scans flagged invalid by one unit alone.
TEST(SimFaults, ScansFlaggedByOneUnit)
{
    SimInstrument sim;
    sim.SetUnit(2, 1, "TW-V10", "1.00");
    sim.FlagScansInvalid(0, 1, true, 2);
    EXPECT_EQ(sim.Handle("RRB 1\r")[1], 0);
    EXPECT_EQ(sim.Handle("RRB 2\r")[1], 0x04);
}
