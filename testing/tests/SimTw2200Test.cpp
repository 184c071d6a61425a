// The TW2200 family's wire forms on the same engine.

#include "testing/sim/SimInstrument.h"

#include "platform/core/Bytes.h"

#include <gtest/gtest.h>

using namespace kxsim;

TEST(SimTw2200, AnswersEndWithCrLfAndErrorsHaveOneDigit)
{
    SimInstrument sim(SimDialect::Tw2200());
    EXPECT_EQ(sim.Handle("SBS 1\r"), "*00\r\n");
    // IBS needs its argument in this family: 0 is answered, 1 is out of range (e3), and leaving it
    // out is e2. An unknown command is e1.
    EXPECT_EQ(sim.Handle("IBS 0\r"), "*00 1\r\n");
    EXPECT_EQ(sim.Handle("IBS 1\r"), "e3\r\n");
    EXPECT_EQ(sim.Handle("IBS\r"), "e2\r\n");
    EXPECT_EQ(sim.Handle("XYZ\r"), "e1\r\n");
    // The fault strikes the next command, and its second value becomes the digit in e5. The same
    // IBS 0 was answered normally above.
    sim.InjectFault({SimFaultKind::ErrorAnswer, 5});
    EXPECT_EQ(sim.Handle("IBS 0\r"), "e5\r\n");
    sim.InjectFault({SimFaultKind::ShortAnswer});
    EXPECT_EQ(sim.Handle("ISI 0\r"), "*00 0,1\r\n");
}

TEST(SimTw2200, OneUnitNumberedZero)
{
    SimInstrument sim(SimDialect::Tw2200());
    EXPECT_EQ(sim.Handle("IUN 0\r"), "*00 1\r\n");
    EXPECT_EQ(sim.Handle("ITY 0\r"), "*00 KV52-121,1.00\r\n");
    EXPECT_EQ(sim.Handle("SCA 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20\r"), "e3\r\n");
    EXPECT_EQ(sim.Handle("SAC 0, 3, 1, 1.500000, 2, 2.500000, 0, 0.000000, 0, 0.000000\r"), "*00\r\n");
    // The inquiry repeats the two leading numbers of the setting, 0 and 3, and gets back only the
    // values that followed them.
    EXPECT_EQ(sim.Handle("IAC 0, 3\r"), "*00 1,1.500000,2,2.500000,0,0.000000,0,0.000000\r\n");
    EXPECT_EQ(sim.Handle("SCC 10, 1, 0.000000, 10.000000, 2, -5.500000, 5.500000, 1, mV\r"), "*00\r\n");
    // This answer has no "00 " after the star: the first value, 1, follows it directly.
    EXPECT_EQ(sim.Handle("ICC 10\r"), "*1,0.000000,10.000000,2,-5.500000,5.500000,1,mV\r\n");
    EXPECT_EQ(sim.Handle("SDT 26, 12, 12, 4, 30, 0\r"), "*00\r\n");
    EXPECT_EQ(sim.Handle("IDT 0\r"), "*00 26,12,12,4,30,0\r\n");
    EXPECT_EQ(sim.Handle("SAO 5, 0\r"), "*00\r\n");
    // Setting() hands the arguments back as separate strings, not as numbers.
    EXPECT_EQ(sim.Setting("SAO"), (std::vector<std::string>{"5", "0"}));
}

TEST(SimTw2200, CommandsTheFamilyLacksAreUnknown)
{
    SimInstrument sim(SimDialect::Tw2200());
    for (const char* line : {"SUS 0, 1, 1, 0, 1, 2, 0, 1, 1, V\r", "ERS 0\r", "ERE 0\r", "IGS 0\r", "EPC 0, 1\r",
                             "SSM 0\r", "IIS\r", "SPI 0, 1\r"})
        EXPECT_EQ(sim.Handle(line), "e1\r\n") << line;
    // This family starts measuring with EME and ends it with EMD, in place of the ERS and ERE
    // refused above.
    EXPECT_EQ(sim.Handle("EME 0\r"), "*00\r\n");
    EXPECT_TRUE(sim.IsMeasuring());
    EXPECT_EQ(sim.Handle("EMD\r"), "*00\r\n");
    EXPECT_FALSE(sim.IsMeasuring());
}

TEST(SimTw2200, SampleReadIsAlwaysTheShortForm)
{
    SimInstrument sim(SimDialect::Tw2200());
    sim.SetSignal(1, SimSignal::Constant(0x0102));
    sim.SetSignal(10, SimSignal::Constant(-1));
    sim.SetSampleFlags(true, true);
    sim.SetSampleAnswerType(0); // the key does not change this family's form
    sim.Handle("EME 0\r");
    const std::string a = sim.Handle("RRB 0\r");
    ASSERT_EQ(a.size(), 26u);
    // The explicit length 8 is needed because the literal contains NULs and would otherwise end
    // after two characters. 0x14 is the two flag bits, 0x10 and 0x04; four counter bytes follow,
    // then channel 1 with its high byte first. Without data, 0x40 is added, which gives 0x54.
    EXPECT_EQ(a.substr(0, 8), std::string("*\x14\0\0\0\0\x01\x02", 8));
    // Channel 10 is the last pair: 1 + 1 + 4 + 9 * 2 = 24.
    EXPECT_EQ(a.substr(24), "\xFF\xFF");
    // Without valid data: "*" and the status alone.
    EXPECT_EQ(sim.Handle("RRB 0\r"), "*\x54");
    // A refused unit gets a text answer with CR LF, although the binary answers end without one.
    EXPECT_EQ(sim.Handle("RRB 1\r"), "e3\r\n");
}

TEST(SimTw2200, SampleCounterCountsTenthsOfASecond)
{
    SimInstrument sim(SimDialect::Tw2200());
    sim.SetSetting("SSI", {}, {"0", "0.5"});
    sim.Handle("EME 1\r");
    // A scan is taken at time 0 as well, so 1500 ms at 500 ms each make four scans, not three.
    sim.Clock().AdvanceMs(1500);
    // Scans 0 .. 3, half a second apart: counts 0, 5, 10, 15.
    for (uint32_t expected : {0u, 5u, 10u, 15u}) {
        const std::string a = sim.Handle("RRB 0\r");
        ASSERT_EQ(a.size(), 26u);
        EXPECT_EQ(platform::GetU32BE(reinterpret_cast<const uint8_t*>(a.data()) + 2), expected);
    }
    // The fifth read finds nothing new and gets just the star and the status.
    EXPECT_EQ(sim.Handle("RRB 0\r").size(), 2u);
}

TEST(SimTw2200, OnlyTheFamilysUnitTypesDeliverSamples)
{
    SimInstrument sim(SimDialect::Tw2200());
    sim.Handle("EME 0\r");
    // "e3" with CR LF is 4 bytes long, whereas a sample has 26 and a no-data answer 2. Any other
    // length than 4 therefore means the type was accepted, even when no new scan is waiting.
    for (auto [type, answered] : {std::pair{1, true}, {8, true}, {2, false}, {4, false}, {0, false}}) {
        sim.SetUnit(0, type);
        EXPECT_EQ(sim.Handle("RRB 0\r").size() != 4, answered) << type;
    }
}

TEST(SimTw2200, BalanceTakesOneFlagAChannel)
{
    SimInstrument sim(SimDialect::Tw2200());
    sim.SetSignal(3, SimSignal::Constant(99));
    sim.SetSignal(4, SimSignal::Constant(-4));
    // After the unit come ten flags, and only the third is set. Channel 3 therefore stores its 99,
    // while channel 4 stays 0 although its signal reads -4.
    EXPECT_EQ(sim.Handle("EBA 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0\r"), "*00\r\n");
    EXPECT_EQ(sim.Handle("RIB 0\r"), "*00 0,0,99,0,0,0,0,0,0,0\r\n");
    EXPECT_EQ(sim.Handle("EBA 0, 1\r"), "e2\r\n");
}
