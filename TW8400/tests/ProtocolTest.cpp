// The command language without an instrument: lines, answer checks,
// splitters, the setting cache, the data-read decoder.

#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "platform/core/Bytes.h"

using namespace tw8400test;

namespace {

// Each test gets its own temporary INI folder. A test that needs a setting writes it through m_ini
// before it constructs its ScriptedDriver, and new tests should keep that order.
class Protocol : public ::testing::Test {
protected:
    TempIniFolder m_ini;
};

TEST_F(Protocol, EveryMethodSendsItsGoldenLine)
{
    // A new driver for each row starts with nothing sent and nothing cached. With a shared one, a
    // setting equal to the one before could be skipped by the setting cache, and back() would show
    // another row's line.
    for (const CommandRow& row : AllCommandRows()) {
        ScriptedDriver d;
        row.call(d);
        // This has to be an ASSERT: back() on an empty vector is undefined, so the test must end
        // here when a method sent nothing.
        ASSERT_FALSE(d.sent.empty()) << row.mnemonic;
        EXPECT_EQ(d.sent.back(), row.line) << row.mnemonic;
    }
}

TEST_F(Protocol, LinesKeepTheirPointUnderACommaLocale)
{
    CommaLocale locale;
    ASSERT_TRUE(locale.IsSet()) << "de_DE.UTF-8 is not installed";
    char probe[16];
    // snprintf takes its decimal mark from the C locale, so the probe shows that a plain "%.1f"
    // would now write a comma. Without it the loop below could pass just because the locale had no
    // effect.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5"); // the locale really is in force
    for (const CommandRow& row : AllCommandRows()) {
        ScriptedDriver d;
        row.call(d);
        ASSERT_FALSE(d.sent.empty()) << row.mnemonic;
        EXPECT_EQ(d.sent.back(), row.line) << row.mnemonic;
    }
}

TEST_F(Protocol, EveryMnemonicOfTheFamilyHasAMethod)
{
    // The second family's own forms (SCC, ICC, EMD, EME) are not sent by this one.
    const char* all = "SAC SAP SAM SBS SUS SCA SDT SGR SPI SSG SSL SST SSA SIG SII SIL SRD SIB IAC IAM IAP IBS ICA "
                      "IUS IDT IGR IPI ISI IUN ISG ISL IST ISA IIG III IEG IEL IET IEA IRD IFC IFL ILS ITY ISN ELR "
                      "EDE EFA ELO RIB RMF RRB SCR SGS IPG IPL IGS IMS ISM ERE ERS SIS SSI SEG SEL SEA SET SMS SPA "
                      "SPG SPL SSM ICR EBA EPC IIS";
    // A set, because several rows may share a mnemonic. The check runs one way only: each listed
    // mnemonic needs a row, while a row whose mnemonic is not in the list goes unnoticed.
    std::set<std::string> covered;
    for (const CommandRow& row : AllCommandRows())
        covered.insert(row.mnemonic);
    // The list is split at blanks, so each piece of the literal above but the last must end with
    // one. Otherwise two neighbours join: "ICA" and "IUS" would be looked up as "ICAIUS".
    std::istringstream in(all);
    for (std::string m; in >> m;)
        EXPECT_TRUE(covered.count(m)) << m;
}

TEST_F(Protocol, AnswerCodes)
{
    ScriptedDriver d;
    // A leading '*' is success whatever follows, and "e01" to "e06" give their digit. The rest
    // falls to 7, including an empty answer, a capital E, a one-digit "e3" and a '*' after a
    // blank.
    const struct {
        const char* answer;
        int code;
    } cases[] = {
        {"*00\r", 0}, {"*", 0},     {"e01\r", 1}, {"e02\r", 2}, {"e03\r", 3}, {"e04", 4}, {"e05", 5},
        {"e06", 6},   {"e3\r", 7},  {"e07\r", 7}, {"e00", 7},   {"E01", 7},   {"", 7},    {"?", 7},
        {"e0", 7},    {" *00", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.GetAnswerCode(c.answer), c.code) << '"' << c.answer << '"';
    EXPECT_EQ(d.GetAnswerCode(nullptr), 7);

    // The second family's two-character form.
    d.SetModel(CInstrumentModel::TW2200());
    EXPECT_EQ(d.GetAnswerCode("e1\r\n"), 1);
    // Only the one character after the 'e' counts in this form, so "e10" is 1, while "e01" has a 0
    // there and is unreadable.
    EXPECT_EQ(d.GetAnswerCode("e10"), 1);
    EXPECT_EQ(d.GetAnswerCode("e01"), 7);
    EXPECT_EQ(d.GetAnswerCode("*\r\n"), 0);
}

TEST_F(Protocol, BinaryAnswerCodes)
{
    // The second argument picks the form of the error: with 1 it is 'e' and one digit, with 3 'e'
    // and two digits. The digits must fit the form, so "e04" with 1 and "e5" with 3 both give 7.
    // With 2 even an answer that starts with '*' gives 7.
    EXPECT_EQ(CDriverTW2200::GetAnswerCodeByLength("*", 1), 0);
    EXPECT_EQ(CDriverTW2200::GetAnswerCodeByLength("e4", 1), 4);
    EXPECT_EQ(CDriverTW2200::GetAnswerCodeByLength("e04", 1), 7);
    EXPECT_EQ(CDriverTW2200::GetAnswerCodeByLength("*\x04\x00", 3), 0); // only the first byte counts
    EXPECT_EQ(CDriverTW2200::GetAnswerCodeByLength("e05", 3), 5);
    EXPECT_EQ(CDriverTW2200::GetAnswerCodeByLength("e5\r", 3), 7);
    EXPECT_EQ(CDriverTW2200::GetAnswerCodeByLength("*00", 2), 7);
}

TEST_F(Protocol, FieldSplitter)
{
    ScriptedDriver d;
    std::vector<std::string> f;
    EXPECT_EQ(d.SplitAnswerFields("*00 1,2.5,x\r", 3, f), 0);
    EXPECT_EQ(f, (std::vector<std::string>{"1", "2.5", "x"}));
    // The number of fields must match exactly. Three fields give 10 whether two or four were asked
    // for, but an error answer keeps its own code, as the "e02" below shows.
    EXPECT_EQ(d.SplitAnswerFields("*00 1,2.5,x\r", 2, f), 10);
    EXPECT_EQ(d.SplitAnswerFields("*00 1,2.5,x\r", 4, f), 10);
    EXPECT_EQ(d.SplitAnswerFields("e02\r", 3, f), 2);
    EXPECT_EQ(d.SplitAnswerFields("*00\r", 0, f), 0);
    EXPECT_EQ(d.SplitAnswerFields("*00\r", 1, f), 10);
    // An empty version after the name is still a field.
    EXPECT_EQ(d.SplitAnswerFields("*00 TW-P10,\r", 2, f), 0);
    EXPECT_EQ(f, (std::vector<std::string>{"TW-P10", ""}));
    // Whatever follows the line end is not part of the answer.
    EXPECT_EQ(d.SplitAnswerFields("*00 7\r8,9", 1, f), 0);
    EXPECT_EQ(f, (std::vector<std::string>{"7"}));

    // found tells how many fields the answer really had, also when the result is 10: 2 for the
    // short answer and 9 for the long one, so counting does not stop at the eighth.
    int found = -1;
    EXPECT_EQ(d.SplitAnswerFields8("*1,0.5,2,0,-1,3,1,kg/cm2\r", f, &found), 0);
    EXPECT_EQ(found, 8);
    EXPECT_EQ(f.back(), "kg/cm2");
    EXPECT_EQ(d.SplitAnswerFields8("*1,0.5\r", f, &found), 10);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(d.SplitAnswerFields8("*1,2,3,4,5,6,7,8,9\r", f, &found), 10);
    EXPECT_EQ(found, 9);
    EXPECT_EQ(d.SplitAnswerFields8("e06\r", f, &found), 6);
}

TEST_F(Protocol, AnswerNumbersReadWithAPointUnderACommaLocale)
{
    CommaLocale locale;
    ASSERT_TRUE(locale.IsSet());
    ScriptedDriver d;
    // The queued answers are used up one for each exchange. Once none is left, the scripted driver
    // answers with success, which later tests rely on when they set no answer.
    d.answers = {"*00 0,1.5\r"};
    int32_t kind = -1;
    double seconds = 0;
    ASSERT_EQ(d.GetScanInterval(kind, seconds), 1);
    EXPECT_EQ(kind, 0);
    EXPECT_DOUBLE_EQ(seconds, 1.5);
    // A comma-written number is no number of the instrument's.
    d.answers = {"*00 0,1,5\r"};
    // Split at its commas this answer has the three fields 0, 1 and 5 where two are wanted, and it
    // ends in the same code 10 as any wrong field count.
    EXPECT_EQ(d.GetScanInterval(kind, seconds), 0);
    EXPECT_EQ(d.GetLastCode(), 10);
}

TEST_F(Protocol, UnreadableFieldsFailAndLeaveTheRecordAlone)
{
    ScriptedDriver d;
    // 42 is in none of the answers, so finding it afterwards proves that a failed inquiry wrote
    // nothing to the caller's variable.
    int32_t v = 42;
    // In turn: no number, a number with a stray letter, an empty field, a number above the 32-bit
    // limit of 2147483647, and one field too many.
    for (const char* answer : {"*00 abc\r", "*00 1x\r", "*00 \r", "*00 99999999999\r", "*00 1,2\r"}) {
        d.answers = {answer};
        EXPECT_EQ(d.GetBurnOut(v), 0) << answer;
        EXPECT_EQ(v, 42) << answer;
        // An answer did arrive, so an unreadable one counts as refused and not as a transport
        // failure.
        EXPECT_EQ(d.GetLastResult(), CDriverTW2200::RESULT_REFUSED) << answer;
    }
    // A plus sign and a blank after the digits are accepted; a letter there, as in "1x", is not.
    d.answers = {"*00 +7 \r"};
    EXPECT_EQ(d.GetBurnOut(v), 1);
    EXPECT_EQ(v, 7);
}

TEST_F(Protocol, FailuresAreClassifiedForTheCaller)
{
    ScriptedDriver d;
    d.answers = {"e03\r"};
    EXPECT_EQ(d.SetBurnOut(1), 0);
    EXPECT_EQ(d.GetLastResult(), CDriverTW2200::RESULT_REFUSED);
    EXPECT_EQ(d.GetLastCode(), 3);
    d.transportCode = CDriverTW2200::TRANSPORT_TIMEOUT;
    // The burn-out setting is not cached: the same value goes out again after the refusal and
    // reaches the transport. A cached setting would have returned 1 here without sending.
    EXPECT_EQ(d.SetBurnOut(1), 0);
    EXPECT_EQ(d.GetLastResult(), CDriverTW2200::RESULT_TRANSPORT);
    EXPECT_EQ(d.GetLastCode(), 9);
    d.transportCode = 0;
    EXPECT_EQ(d.SetBurnOut(1), 1);
    EXPECT_EQ(d.GetLastResult(), CDriverTW2200::RESULT_ACCEPTED);
    // An answer too long for the answer buffer is a read error, never cut.
    d.answers = {"*00 " + std::string(600, '1') + "\r"};
    int32_t v = 5;
    EXPECT_EQ(d.GetBurnOut(v), 0);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(d.GetLastResult(), CDriverTW2200::RESULT_TRANSPORT);
    // EFA hands back the code itself.
    d.answers = {"e05\r"};
    EXPECT_EQ(d.FinishAutoRecordFile(1), 5);
    d.transportCode = CDriverTW2200::TRANSPORT_SOCKET;
    // A socket failure gives 10, the number a wrong field count gives too. Callers that must tell
    // the two apart need GetLastResult, not the code alone.
    EXPECT_EQ(d.FinishAutoRecordFile(1), 10);
}

TEST_F(Protocol, ParametersThatCannotBeSentFaithfullyAreNotSent)
{
    ScriptedDriver d;
    TW2DRV_INF_SCALING s;
    // Each text would change the line itself: a CR ends it, so that "ELO" would stand as a command
    // of its own, a comma adds a parameter, and 600 characters do not fit the line buffer.
    const std::string bad[] = {"a\rELO", "a,b", "x\n", std::string(600, 'u')};
    for (const std::string& unit : bad) {
        s.unit = unit;
        EXPECT_EQ(d.SetAllScaling(1, s), 0);
        EXPECT_EQ(d.GetLastCode(), CDriverTW2200::ANSWER_BAD_PARAMETER);
    }
    // The unit is made valid again so that the NaN is the only reason left for refusing the
    // record.
    s.unit = "V";
    s.inputMax = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(d.SetAllScaling(1, s), 0);
    TW2DRV_INF_INTERNAL_RECORD r;
    r.name = std::string(22, 'N'); // one byte over the name's 21
    EXPECT_EQ(d.SetInternalRecord(r), 0);
    // The time counts hundredths of a second, so a day has 24 x 360000 = 8640000 of them and the
    // last valid time is 8639999.
    EXPECT_EQ(d.SetDateTime(DATE_TIME{8640000, 0}), 0); // no time of day
    EXPECT_TRUE(d.sent.empty());

    // A line that fills the buffer exactly with its terminating zero still fits.
    std::string line;
    // "EDE", a blank, 506 characters and the CR make 3 + 1 + 506 + 1 = 511 bytes, and the
    // terminating zero makes 512. One character more is refused, and the output is emptied rather
    // than left holding a cut line. SIS has a larger limit.
    EXPECT_TRUE(CDriverTW2200::BuildCommandLine({"EDE", std::string(510 - 4, 'x')}, line));
    EXPECT_EQ(line.size(), 511u);
    EXPECT_FALSE(CDriverTW2200::BuildCommandLine({"EDE", std::string(511 - 4, 'x')}, line));
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(CDriverTW2200::BuildCommandLine({"SIS", std::string(1000, '1')}, line));
}

TEST_F(Protocol, NoHardwareAnswersSuccessWithoutTraffic)
{
    for (const CommandRow& row : AllCommandRows()) {
        ScriptedDriver d;
        d.SetNoHardware(1);
        const int result = row.call(d);
        // These two hand back a code, where 0 is success; the other methods return 1 for success.
        const bool codeResult = std::string(row.mnemonic) == "EFA" || std::string(row.mnemonic) == "RRB";
        EXPECT_EQ(result, codeResult ? 0 : 1) << row.mnemonic;
        EXPECT_TRUE(d.sent.empty()) << row.mnemonic;
    }
    ScriptedDriver d;
    d.SetNoHardware(1);
    TW2DRV_INF_UNIT_DATA u;
    // Success without hardware writes nothing to the output, so callers see whatever they had put
    // there. 77 here and 3 below make that visible.
    u.value = 77;
    EXPECT_EQ(d.ReadUnitData(1, u), 0);
    EXPECT_EQ(u.value, 77u);
    int32_t v = 3;
    EXPECT_EQ(d.GetBurnOut(v), 1);
    EXPECT_EQ(v, 3);
}

TEST_F(Protocol, ChannelAddressing)
{
    const CInstrumentModel& m = CInstrumentModel::TW8400();
    const struct {
        // Ten channels make a unit, so channel 11 is the first of unit 2 and 300 the tenth of unit
        // 30. Numbers outside 1 to 300 fall to unit 1, while the place in the unit still wraps by
        // tens: 301 gives 1, 0 gives 10 and -3 gives 7.
        int channel, unit, inUnit;
    } cases[] = {{1, 1, 1}, {10, 1, 10}, {11, 2, 1}, {20, 2, 10}, {300, 30, 10}, {301, 1, 1}, {0, 1, 10}, {-3, 1, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(m.UnitOfChannel(c.channel), c.unit) << c.channel;
        EXPECT_EQ(m.ChannelInUnit(c.channel), c.inUnit) << c.channel;
    }
    const CInstrumentModel& small = CInstrumentModel::TW2200();
    EXPECT_EQ(small.UnitOfChannel(7), 0);
    EXPECT_EQ(small.ChannelInUnit(7), 7);
}

// ---- The setting cache ----

struct CacheRow {
    const char* name;
    // Variants 0 and 1 must differ in a value the cache compares, or the step that expects a
    // changed setting to be sent fails.
    std::function<int(CDriverTW2200&, int variant)> call;
};

// Several rows change a value deep in their record, such as the last of ten gauge rates or the
// fifteenth step. A cache that compared only the first entries would skip the change and fail the
// test.
const CacheRow kCacheRows[] = {
    {"SCA",
     [](CDriverTW2200& d, int v) {
         TW2DRV_INF_CHANNELINPUT in[10];
         in[4].word[2] = v;
         return d.SetInputType(1, in);
     }},
    {"SGR",
     [](CDriverTW2200& d, int v) {
         double g[10] = {};
         g[9] = 2.0 + v;
         return d.SetGaugeRate(1, g);
     }},
    {"SIG", [](CDriverTW2200& d, int v) { return d.SetIntervalType(1 + v); }},
    {"SIS",
     [](CDriverTW2200& d, int v) {
         TW2DRV_INF_STEP_LEVEL r;
         r.step[14].storedCount = v;
         return d.SetStepLevel(r);
     }},
    {"SRD",
     [](CDriverTW2200& d, int v) {
         TW2DRV_INF_INTERNAL_RECORD r;
         r.name = v ? "B" : "A";
         return d.SetInternalRecord(r);
     }},
    {"SAC",
     [](CDriverTW2200& d, int v) {
         TW2DRV_INF_ALARM a;
         a.level[3] = v;
         return d.SetAlarmCond(7, a);
     }},
    {"SSA",
     [](CDriverTW2200& d, int v) {
         const int32_t f[4] = {0, 0, 0, v};
         return d.SetStartTriggerFlags(7, f);
     }},
    {"SEA",
     [](CDriverTW2200& d, int v) {
         const int32_t f[4] = {v, 0, 0, 0};
         return d.SetEndTriggerFlags(7, f);
     }},
};

TEST_F(Protocol, UnchangedSettingsAreSentOnceUntilTheCacheIsReset)
{
    for (const CacheRow& row : kCacheRows) {
        ScriptedDriver d;
        EXPECT_EQ(row.call(d, 0), 1) << row.name; // the first is always sent
        EXPECT_EQ(row.call(d, 0), 1) << row.name; // unchanged: skipped, still success
        EXPECT_EQ(d.sent.size(), 1u) << row.name;
        EXPECT_EQ(row.call(d, 1), 1) << row.name; // changed: sent
        EXPECT_EQ(d.sent.size(), 2u) << row.name;
        d.InitSettingCache();
        EXPECT_EQ(row.call(d, 1), 1) << row.name; // forgotten: sent again
        EXPECT_EQ(d.sent.size(), 3u) << row.name;
        // The cache takes a value before it is sent: a refused setting is not
        // repeated by an identical request.
        d.answers = {"e03\r"};
        // The cache holds variant 1, so variant 0 counts as changed, goes out and takes the e03.
        // The repeat finds 0 in the cache, sends nothing and returns 1, which leaves four lines in
        // all. Sending it again takes InitSettingCache first.
        EXPECT_EQ(row.call(d, 0), 0) << row.name;
        EXPECT_EQ(row.call(d, 0), 1) << row.name;
        EXPECT_EQ(d.sent.size(), 4u) << row.name;
    }
}

TEST_F(Protocol, FlagCachesCompareFlagsAsOnOff)
{
    ScriptedDriver d;
    const int32_t a[4] = {1, 0, 0, 0}, b[4] = {7, 0, 0, 0};
    d.SetStartTriggerFlags(3, a);
    d.SetStartTriggerFlags(3, b); // 7 is on as 1 is
    d.SetStartTriggerFlags(4, b); // another channel
    // Channel 3 went out once, as its second call changed nothing. Channel 4 went out although its
    // flags are the same, because flags are remembered for each channel.
    ASSERT_EQ(d.sent.size(), 2u);
    // The last four numbers are the flags; the 7 is written as 1.
    EXPECT_EQ(d.sent[1], "SSA 1, 4, 1, 1, 0, 0, 0\r");
}

// ---- The record-interval check before SII ----

TEST_F(Protocol, RecordIntervalsAreCorrectedBeforeSending)
{
    ScriptedDriver d;
    // With a scan interval of 20 hundredths, 30 is no multiple of it and comes down to 20, 10 and
    // 0 are raised to 20, and 5000000 is cut to 4320000, which is 12 hours. The last entry keeps
    // its 7 because its flag in the third array is 0.
    TW2DRV_INF_RECORD_INTERVAL r{{30, 10, 0, 5000000, 7}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 0}};
    bool corrected = false;
    ASSERT_EQ(d.SetRecordInterval(r, 20, &corrected), 1);
    EXPECT_TRUE(corrected);
    EXPECT_EQ(d.sent.back(), "SII 0.20, 1, 1, 0.20, 1, 1, 0.20, 1, 1, 43200.00, 1, 1, 0.07, 1, 0\r");
    // The corrections are written back into the caller's record, so it holds what was sent.
    EXPECT_EQ(r.interval[0], 20);
    EXPECT_EQ(r.interval[3], 4320000);
    EXPECT_EQ(r.interval[4], 7); // not in use: left as it was

    TW2DRV_INF_RECORD_INTERVAL ok{{100, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
    ASSERT_EQ(d.SetRecordInterval(ok, 50, &corrected), 1);
    // corrected was true from the call before, so this also shows that the method clears it when
    // 100, twice the scan interval of 50, needs no change.
    EXPECT_FALSE(corrected);
}

// ---- Inquiry conversions ----

TEST_F(Protocol, InquiriesConvertTheirFields)
{
    ScriptedDriver d;
    DATE_TIME t;
    int32_t seventh = 0;
    d.answers = {"*00 2024,2,29,23,59,59,4\r"};
    ASSERT_EQ(d.GetDateTime(t, &seventh), 1);
    EXPECT_EQ(t.day, GetDayCount(2024, 2, 29));
    EXPECT_EQ(t.time, 23 * 360000 + 59 * 6000 + 59 * 100);
    EXPECT_EQ(seventh, 4);
    d.answers = {"*00 2024,13,1,0,0,0,4\r"};
    // All seven fields are readable numbers, but month 13 makes no date, so the inquiry fails.
    EXPECT_EQ(d.GetDateTime(t), 0);

    TW2DRV_INF_FILE f;
    // The name is cut to its 21 characters, the size needs more than 32 bits, and the blanks and
    // control characters after the date are dropped.
    d.answers = {"*00 ABCDEFGHIJKLMNOPQRSTUVWXYZ,123456789012,2026/01/02 03:04  \n\f\r"};
    ASSERT_EQ(d.GetFileEntry(1, 1, f), 1);
    EXPECT_EQ(f.name, "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(f.size, 123456789012);
    EXPECT_EQ(f.date, "2026/01/02 03:04");

    int32_t count = 0;
    int64_t total = 0;
    d.answers = {"*00 3,5000000000\r"};
    ASSERT_EQ(d.GetFileCount(1, count, total), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 5000000000);
    d.answers = {"*00 -1,0\r"};
    EXPECT_EQ(d.GetFileCount(1, count, total), 0);

    TW2DRV_INF_SCALING s;
    d.answers = {"*1,-1.5,2.25,2,0,100.5,1,kPa\r"};
    ASSERT_EQ(d.GetScaling(1, s), 1);
    EXPECT_EQ(s.conversion, 1);
    EXPECT_DOUBLE_EQ(s.inputMin, -1.5);
    EXPECT_DOUBLE_EQ(s.outputMax, 100.5);
    EXPECT_EQ(s.unit, "kPa");

    // Texts arrive in CP932 and reach the caller as UTF-8.
    std::string name, second;
    d.answers = {std::string("*00 \x83\x65\x83\x58\x83\x67,1.0\r")};
    ASSERT_EQ(d.GetUnitName(1, name, &second), 1);
    // Three characters of two bytes each arrive, and each becomes three bytes of UTF-8.
    EXPECT_EQ(name, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"); // "テスト"
    EXPECT_EQ(second, "1.0");

    int32_t status[3];
    // One answer for each of the two calls. The result is 1 or 0, not the status number 10.
    d.answers = {"*00 10,1,0\r", "*00 0,0,0\r"};
    EXPECT_EQ(d.IsLoggingActive(), 1);
    EXPECT_EQ(d.IsLoggingActive(), 0);
    d.answers = {"*00 1,2\r"};
    EXPECT_EQ(d.InquireLoggingStatus(status), 0);
}

// ---- The data read ----

std::string Rrb28(uint8_t s1, uint8_t s2, uint8_t s3)
{
    // The long form is '*', three status bytes, a four-byte counter at 4 and ten 16-bit values
    // from 8, which makes 8 + 20 = 28 bytes. The values run from 1 down to -8999, so a wrong byte
    // order, sign or position shows.
    std::string a(28, '\0');
    auto* p = reinterpret_cast<uint8_t*>(a.data());
    p[0] = '*';
    p[1] = s1;
    p[2] = s2;
    p[3] = s3;
    platform::PutU32BE(p + 4, 0x01020304);
    for (int i = 0; i < 10; ++i)
        platform::PutI16BE(p + 8 + 2 * i, int16_t(-1000 * i + 1));
    return a;
}

std::string Rrb26(uint8_t s1)
{
    // The short form has a single status byte, so the counter starts at 2 and the values at 6: 6 +
    // 20 = 26 bytes. The counter has its top bit set, which shows up a signed reading.
    std::string a(26, '\0');
    auto* p = reinterpret_cast<uint8_t*>(a.data());
    p[0] = '*';
    p[1] = s1;
    platform::PutU32BE(p + 2, 0xA0B0C0D0);
    for (int i = 0; i < 10; ++i)
        platform::PutI16BE(p + 6 + 2 * i, int16_t(0x7F00 + i));
    return a;
}

TEST_F(Protocol, DataReadLongForm)
{
    ScriptedDriver d;
    TW2DRV_INF_UNIT_DATA u;
    // 0x04 in the second status byte leaves the data valid. In the first status byte of this form
    // the same bit means no valid data, as in the answer further down.
    d.answers = {Rrb28(0x01, 0x04, 0x5A)};
    ASSERT_EQ(d.ReadUnitData(3, u), 0);
    EXPECT_EQ(d.sent.back(), "RRB 3\r");
    EXPECT_EQ(d.wanted.back(), 28);
    EXPECT_EQ(u.value, 0x01020304u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(u.data[i], int16_t(-1000 * i + 1));
    EXPECT_EQ(u.flagA, 1);
    EXPECT_EQ(u.flagB, 1);
    EXPECT_EQ(u.status[3], 0x5A);

    // No valid data: 12, status and flag B handed over, values untouched.
    TW2DRV_INF_UNIT_DATA v;
    v.value = 99;
    v.data[0] = 5;
    // The length is given because the answer holds a zero byte, where a plain C string would end.
    d.answers = {std::string("*\x04\x00\r", 4)};
    EXPECT_EQ(d.ReadUnitData(3, v), 12);
    EXPECT_EQ(v.value, 99u);
    EXPECT_EQ(v.data[0], 5);
    EXPECT_EQ(v.status[1], 0x04);
    EXPECT_EQ(v.flagB, 0);
}

TEST_F(Protocol, DataReadShortForm)
{
    m_ini.Write("TW8400", "RRB_ANSWER_TYPE", "1");
    ScriptedDriver d;
    EXPECT_EQ(d.GetRrbAnswerType(), 1);
    TW2DRV_INF_UNIT_DATA u;
    // In the short form 0x04 does not mark the data as invalid; 0x40 does, as the next answer
    // shows.
    d.answers = {Rrb26(0x04 | 0x10)};
    ASSERT_EQ(d.ReadUnitData(1, u), 0);
    EXPECT_EQ(d.wanted.back(), 26);
    EXPECT_EQ(u.value, 0xA0B0C0D0u);
    EXPECT_EQ(u.data[9], 0x7F09);
    EXPECT_EQ(u.flagA, 1);
    EXPECT_EQ(u.flagB, 1);

    TW2DRV_INF_UNIT_DATA v;
    d.answers = {Rrb26(0x40)};
    EXPECT_EQ(d.ReadUnitData(1, v), 12);
    // The answer did carry a counter, but value keeps its initial 0 when the data is not valid.
    // That counter is handed over in invalidCounter instead.
    EXPECT_EQ(v.value, 0u);
    EXPECT_EQ(v.status[1], 0x40);
}

// What a data read's bytes are, by their length: an answer of the form
// set (whole, or the shorter "nothing new"), a whole one without valid
// data (a scan the instrument flagged, where "nothing new" is shorter), one
// that ended short, or one of the other form. What follows a short "nothing
// new" (a line feed after its CR) is no part of it: it carries no counter.
TEST_F(Protocol, DataAnswersAreToldByTheirLength)
{
    struct Case {
        const char* what;
        bool tw2200;
        int answerType;
        std::string answer;
        // 0 is a scan, 12 no valid data, 15 an answer that ended short and 16 one of the other
        // form.
        int result;
        // Set only where a whole answer without valid data differs in length from "nothing new".
        // On the TW8400 family's 26-byte form both have the same bytes, so it stays false there
        // although the counter is still handed over.
        bool flagged;
        uint32_t counter = 0; // of an answer without valid data
    } cases[] = {
        {"28 bytes, a scan", false, 0, Rrb28(0x00, 0x00, 0x00), 0, false},
        {"28 bytes, nothing new", false, 0, std::string("*\x04\x00\r", 4), 12, false},
        {"28 bytes, nothing new and a line feed", false, 0, std::string("*\x04\x00\r\n", 5), 12, false},
        {"28 bytes, nothing new and the start of a line", false, 0, std::string("*\x04\x00\r\n\x01\x02\x03", 8), 12,
         false},
        {"28 bytes, a flagged scan", false, 0, Rrb28(0x04, 0x00, 0x00), 12, true, 0x01020304},
        {"28 bytes, the last missing", false, 0, Rrb28(0x00, 0x00, 0x00).substr(0, 27), 15, false},
        {"28 bytes set, 26 answered", false, 0, Rrb26(0x00), 16, false},
        {"26 bytes, a scan", false, 1, Rrb26(0x00), 0, false},
        {"26 bytes, nothing new or a flagged scan (the same bytes)", false, 1, Rrb26(0x40), 12, false, 0xA0B0C0D0},
        {"26 bytes set, the other form's nothing new", false, 1, std::string("*\x04\x00\r", 4), 16, false},
        {"26 bytes, the last missing", false, 1, Rrb26(0x00).substr(0, 25), 15, false},
        {"TW2200, nothing new", true, 0, std::string("*\x40", 2), 12, false},
        {"TW2200, nothing new and a line feed", true, 0, std::string("*\x40\n", 3), 12, false},
        {"TW2200, a flagged scan", true, 0, Rrb26(0x40), 12, true, 0xA0B0C0D0},
        {"TW2200, the last missing", true, 0, Rrb26(0x00).substr(0, 25), 15, false},
        {"an answer of neither form", false, 0, "?xyz", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written for each row before its driver is constructed, so that no row inherits the form
        // of the one before. The TW2200 rows leave it at 0 and still use the 26-byte form.
        m_ini.Write("TW8400", "RRB_ANSWER_TYPE", std::to_string(c.answerType));
        ScriptedDriver d;
        if (c.tw2200)
            d.SetModel(CInstrumentModel::TW2200());
        d.answers = {c.answer};
        TW2DRV_INF_UNIT_DATA u;
        EXPECT_EQ(d.ReadUnitData(1, u), c.result);
        EXPECT_EQ(u.flagged, c.flagged);
        if (c.result == 12) {
            EXPECT_EQ(u.invalidCounter, c.counter);
        }
    }
}

TEST_F(Protocol, DataReadFailuresAreLogged)
{
    m_ini.Write("DEBUG", "COMMUNICATION_LOG", "1");
    const auto previous = std::filesystem::current_path();
    // The working directory is the temporary folder for as long as the driver lives.
    std::filesystem::current_path(m_ini.Dir());
    {
        ScriptedDriver d;
        TW2DRV_INF_UNIT_DATA u;
        u.value = 1;
        d.answers = {"e03\r"};
        // A data read turns the refusal e03 into 12, the same result as an answer it cannot
        // recognise, so only the log still shows which error the instrument gave.
        EXPECT_EQ(d.ReadUnitData(2, u), 12);
        EXPECT_EQ(u.value, 1u);
        EXPECT_EQ(u.status[0], 0);
        d.answers = {std::string("?xyz")};
        EXPECT_EQ(d.ReadUnitData(2, u), 12);
        d.transportCode = CDriverTW2200::TRANSPORT_TIMEOUT;
        EXPECT_EQ(d.ReadUnitData(2, u), 9);
        // The log is read while the driver still exists, so each entry must have reached the file
        // by the time its call returns.
        std::ifstream log(d.GetCommLogFileName());
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_NE(text.str().find(": RRB<<<e03\n"), std::string::npos) << text.str();
        EXPECT_NE(text.str().find(": RRB NG1<<<9\n"), std::string::npos) << text.str();
    }
    // Restored after the inner block has destroyed the driver. Keep to EXPECT above: a failed
    // ASSERT would return early and leave the tests after this one in the temporary folder.
    std::filesystem::current_path(previous);
}

} // namespace
