// Every command method of the driver with the exact line it sends. Settings
// come first so that the inquiries after them read back what was set.

#include "DriverTestSupport.h"

namespace tw8400test {

// Builds the device time for the rows with a date. MakeDateTime converts the six calendar fields
// under the given model. The rows below pass six arguments only, so the model comes from the
// default in this function's earlier declaration.
DATE_TIME At(int y, int mo, int d, int h, int mi, int s, const CInstrumentModel& model)
{
    DATE_TIME_FIELDS f;
    f.year = y;
    f.month = mo;
    f.day = d;
    f.hour = h;
    f.minute = mi;
    f.second = s;
    DATE_TIME t;
    MakeDateTime(f, t, model);
    return t;
}

// Expected text for the ten kind and level pairs that Levels fills in. It starts with a comma
// because it is appended after the selector. LevelPairs(3) gives ", 0, 0.500, 1, 1.500, 2, 2.500,
// 0, 3.500" and so on. Decimals must be at least 1: the count of padding zeros is decimals - 1,
// and as a size_t a negative count becomes huge.
std::string LevelPairs(int decimals)
{
    std::string s;
    // The digits are put together as text instead of being formatted from a double, so the
    // expectation does not depend on the number formatting it is there to check.
    for (int i = 0; i < 10; ++i) {
        s += ", " + std::to_string(i % 3) + ", " + std::to_string(i) + "." + std::string("5") +
             std::string(size_t(decimals - 1), '0');
    }
    return s;
}

// Counterpart of LevelPairs: kinds cycle 0, 1, 2 and levels run from 0.5 to 9.5. Change both
// together, or every row with trigger levels fails. The differing values show up a swapped or
// shifted pair.
TW2DRV_INF_TRIGGER_LEVEL Levels(int selector)
{
    TW2DRV_INF_TRIGGER_LEVEL l;
    l.selector = selector;
    for (int i = 0; i < 10; ++i) {
        l.kind[i] = i % 3;
        l.level[i] = i + 0.5;
    }
    return l;
}

// Returns the rows in the order they are to be run. Each holds the command's three letters, a call
// on the driver, the whole expected line with its closing carriage return, and a result. The
// lambdas capture nothing, so the rows stay valid after this function returns. The letters are no
// unique key: EBA has two rows.
std::vector<CommandRow> AllCommandRows()
{
    std::vector<CommandRow> rows;
    // The result is 1 unless a row gives another; only RRB and EFA do, with 0.
    auto add = [&](const char* m, std::function<int(CDriverTW2200&)> call, std::string line, int simResult = 1) {
        rows.push_back({m, std::move(call), std::move(line), simResult});
    };

    // Settings.
    add("SBS", [](CDriverTW2200& d) { return d.SetBurnOut(1); }, "SBS 1\r");
    add("SAP", [](CDriverTW2200& d) { return d.SetAlarmValue(2); }, "SAP 2\r");
    add("SAM", [](CDriverTW2200& d) { return d.SetAlarmByte(3); }, "SAM 3\r");
    // Channel 20 goes out as unit 2, channel 10: (20 - 1) / 10 + 1 = 2 and (20 - 1) % 10 + 1 = 10.
    // The last channel of a unit is the case a plain division by 10 would get wrong. Levels are
    // written with six decimals.
    add("SUS",
        [](CDriverTW2200& d) {
            TW2DRV_INF_SCALING s{1, -1.5, 2.25, 2, 0.0, 100.5, 1, "kPa"};
            return d.SetAllScaling(20, s);
        },
        "SUS 2, 10, 1, -1.500000, 2.250000, 2, 0.000000, 100.500000, 1, kPa\r");
    add("SCA",
        [](CDriverTW2200& d) {
            TW2DRV_INF_CHANNELINPUT in[10];
            // The 99 must not appear in the line: only the second and third numbers of each entry
            // are sent, here 1, 0 up to 10, 9.
            for (int i = 0; i < 10; ++i)
                in[i] = {{99, i + 1, i}};
            return d.SetInputType(3, in);
        },
        "SCA 3, 1, 0, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5, 7, 6, 8, 7, 9, 8, 10, 9\r");
    // The line has seven values for the six given to At. The last 6 is added by the driver and
    // agrees with the weekday: 12 December 2026 is a Saturday, 6 when Sunday counts as 0.
    add("SDT", [](CDriverTW2200& d) { return d.SetDateTime(At(2026, 12, 12, 6, 30, 15)); },
        "SDT 2026, 12, 12, 6, 30, 15, 6\r");
    add("SGR",
        [](CDriverTW2200& d) {
            double g[10];
            for (int i = 0; i < 10; ++i)
                g[i] = 1.5 + i;
            return d.SetGaugeRate(2, g);
        },
        "SGR 2, 1.50, 2.50, 3.50, 4.50, 5.50, 6.50, 7.50, 8.50, 9.50, 10.50\r");
    add("SPI", [](CDriverTW2200& d) { return d.SetPulseInput(4, 100); }, "SPI 4, 100\r");
    // Four values go in and five come out: the driver puts the leading 1 in front itself. SEG
    // below works the same way.
    add("SSG", [](CDriverTW2200& d) { return d.SetStartTriggerCond({{1, 2, 3, 4}}); }, "SSG 1, 1, 2, 3, 4\r");
    add("SSL", [](CDriverTW2200& d) { return d.SetStartTriggerLevel(5, Levels(1)); }, "SSL 5, 1" + LevelPairs(3) + "\r");
    add("SST", [](CDriverTW2200& d) { return d.SetStartTriggerTime({1, At(2026, 3, 4, 5, 6, 7)}); },
        "SST 1, 2026, 3, 4, 5, 6, 7\r");
    // Channel 300, the last of unit 30, becomes 30, 10. The 1 after it comes from the driver; the
    // four flags follow unchanged.
    add("SSA",
        [](CDriverTW2200& d) {
            const int32_t f[4] = {1, 0, 5, 0};
            return d.SetStartTriggerFlags(300, f);
        },
        "SSA 30, 10, 1, 1, 0, 1, 0\r");
    add("SIG", [](CDriverTW2200& d) { return d.SetIntervalType(2); }, "SIG 2\r");
    add("SII",
        [](CDriverTW2200& d) {
            // Three parallel arrays are sent interleaved, one triple per interval. The times are
            // divided by the second argument, 100: 200 becomes 2.00 and 6000 becomes 60.00.
            TW2DRV_INF_RECORD_INTERVAL r{{100, 200, 500, 1000, 6000}, {1, 2, 3, 4, 5}, {1, 1, 1, 1, 0}};
            return d.SetRecordInterval(r, 100);
        },
        "SII 1.00, 1, 1, 2.00, 2, 1, 5.00, 3, 1, 10.00, 4, 1, 60.00, 5, 0\r");
    add("SIL", [](CDriverTW2200& d) { return d.SetIntervalParam(1, Levels(2)); }, "SIL 1, 2" + LevelPairs(3) + "\r");
    add("SRD",
        [](CDriverTW2200& d) {
            TW2DRV_INF_INTERNAL_RECORD r;
            r.outDevice = 1;
            r.name = "TW8DATA";
            r.addMode = 0;
            r.repeatCount = 1;
            r.value3 = 0;
            r.value4 = 1;
            return d.SetInternalRecord(r);
        },
        "SRD 1, TW8DATA, 0, 1, 0, 1\r");
    add("SIB",
        [](CDriverTW2200& d) {
            // The last value, 32768, is one more than a signed 16-bit number holds, so a narrowing
            // on the way to the line would show here.
            const int32_t v[10] = {-5, -4, -3, -2, -1, 0, 1, 2, 3, 32768};
            return d.SetBalanceValues(1, v);
        },
        "SIB 1, -5, -4, -3, -2, -1, 0, 1, 2, 3, 32768\r");
    add("SCR", [](CDriverTW2200& d) { return d.SetChannelRange(11, 1, 2); }, "SCR 2, 1, 1, 2\r");
    add("SGS", [](CDriverTW2200& d) { return d.SetScanGroup(3, 2); }, "SGS 3, 2\r");
    add("SSI", [](CDriverTW2200& d) { return d.SetScanInterval(0, 1.5); }, "SSI 0, 1.500000\r");
    add("SSM", [](CDriverTW2200& d) { return d.SetMeasureMode(1); }, "SSM 1\r");
    add("SEG", [](CDriverTW2200& d) { return d.SetEndTriggerCond({{4, 3, 2, 1}}); }, "SEG 1, 4, 3, 2, 1\r");
    add("SEL", [](CDriverTW2200& d) { return d.SetEndTriggerLevel(2, Levels(0)); }, "SEL 2, 0" + LevelPairs(3) + "\r");
    add("SEA",
        [](CDriverTW2200& d) {
            const int32_t f[4] = {0, 1, 0, 1};
            return d.SetEndTriggerFlags(1, f);
        },
        "SEA 1, 1, 1, 0, 1, 0, 1\r");
    // A time of {0, -1} stands for no date: all six fields go out as -1.
    add("SET", [](CDriverTW2200& d) { return d.SetEndTriggerTime({0, DATE_TIME{0, -1}}); },
        "SET 0, -1, -1, -1, -1, -1, -1\r");
    // The 60.00001 shows that times are cut to two decimals in the line, giving 60.00.
    add("SMS", [](CDriverTW2200& d) { return d.SetMultiScan(0, {1, 0.5, 60.0 + 0.00001, 100}); },
        "SMS 0, 1, 0.50, 60.00, 100\r");
    add("SPA",
        [](CDriverTW2200& d) {
            const int32_t f[4] = {1, 1, 0, 0};
            return d.SetPreTriggerFlags(21, f);
        },
        "SPA 3, 1, 1, 1, 1, 0, 0\r");
    // Only 2, 1 and 50 are arguments; the driver supplies the leading 1 and the 0 in third place.
    add("SPG", [](CDriverTW2200& d) { return d.SetPreTriggerCond(2, 1, 50); }, "SPG 1, 2, 0, 1, 50\r");
    // Pre-trigger levels carry six decimals, where the start, end and interval levels above carry
    // three.
    add("SPL", [](CDriverTW2200& d) { return d.SetPreTriggerLevel(3, Levels(1)); }, "SPL 3, 1" + LevelPairs(6) + "\r");
    add("SAC",
        [](CDriverTW2200& d) {
            // The structure holds four arrays of four, but the line goes alarm by alarm, taking
            // one element of each: 1, 1.500000, 0, 1, then 2, -2.500000, 1, 1, then two alarms of
            // zeros.
            TW2DRV_INF_ALARM a{{1, 2, 0, 0}, {1.5, -2.5, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}};
            return d.SetAlarmCond(15, a);
        },
        "SAC 2, 5, 1, 1.500000, 0, 1, 2, -2.500000, 1, 1, 0, 0.000000, 0, 0, 0, 0.000000, 0, 0\r");
    add("SIS",
        [](CDriverTW2200& d) {
            TW2DRV_INF_STEP_LEVEL r;
            // Unlike the other channel commands, this one sends the channel number whole: 12, not
            // 2, 2.
            r.channel = 12;
            for (int i = 0; i < 15; ++i)
                r.step[i] = {i + 0.25, 0.5, 1000 + i, i % 2};
            return d.SetStepLevel(r);
        },
        [] {
            // Called on the spot to build the long line: fifteen steps of four values, the first
            // being 0.250000, 0.500000, 1000, 0.
            std::string s = "SIS 1, 12";
            for (int i = 0; i < 15; ++i)
                s += ", " + std::to_string(i) + ".250000, 0.500000, " + std::to_string(1000 + i) + ", " +
                     std::to_string(i % 2);
            return s + "\r";
        }());

    // Inquiries.
    auto inquiry = [&](const char* m, std::function<int(CDriverTW2200&)> call, std::string line) {
        // Leaves the result at its default, so every inquiry is expected to return 1.
        add(m, std::move(call), std::move(line));
    };
    // Inquiries that take a channel, unit or index use the same one as their setting row, here
    // channel 15 as in SAC. Keep the two in step, or the inquiry asks for something that was never
    // set.
    inquiry("IAC", [](CDriverTW2200& d) { TW2DRV_INF_ALARM a; return d.GetAlarmCond(15, a); }, "IAC 2, 5\r");
    inquiry("IAM", [](CDriverTW2200& d) { int32_t v; return d.GetAlarmByte(v); }, "IAM\r");
    inquiry("IAP", [](CDriverTW2200& d) { int32_t v; return d.GetAlarmValue(v); }, "IAP\r");
    inquiry("IBS", [](CDriverTW2200& d) { int32_t v; return d.GetBurnOut(v); }, "IBS\r");
    inquiry("ICA", [](CDriverTW2200& d) { TW2DRV_INF_CHANNELINPUT in[10]; return d.GetInputType(3, in); }, "ICA 3\r");
    inquiry("IUS", [](CDriverTW2200& d) { TW2DRV_INF_SCALING s; return d.GetScaling(20, s); }, "IUS 2, 10\r");
    inquiry("IDT", [](CDriverTW2200& d) { DATE_TIME t; return d.GetDateTime(t); }, "IDT\r");
    inquiry("IGR", [](CDriverTW2200& d) { double g[10]; return d.GetGaugeRate(2, g); }, "IGR 2\r");
    inquiry("IPI", [](CDriverTW2200& d) { int32_t v; return d.GetPulseInput(4, v); }, "IPI 4\r");
    inquiry("ISI", [](CDriverTW2200& d) { int32_t k; double s; return d.GetScanInterval(k, s); }, "ISI\r");
    inquiry("IUN", [](CDriverTW2200& d) { int32_t v; return d.GetUnitType(0, v); }, "IUN 0\r");
    // Five places for the five values of the SSG line, one more than the setter takes.
    inquiry("ISG", [](CDriverTW2200& d) { int32_t v[5]; return d.GetStartTriggerCond(v); }, "ISG\r");
    inquiry("ISL", [](CDriverTW2200& d) { TW2DRV_INF_TRIGGER_LEVEL l; return d.GetStartTriggerLevel(5, l); }, "ISL 5\r");
    inquiry("IST", [](CDriverTW2200& d) { TW2DRV_INF_TRIGGER_TIME t; return d.GetStartTriggerTime(t); }, "IST\r");
    inquiry("ISA", [](CDriverTW2200& d) { int32_t v[5]; return d.GetStartTriggerFlags(300, v); }, "ISA 30, 10\r");
    inquiry("IIG", [](CDriverTW2200& d) { int32_t v; return d.GetIntervalType(v); }, "IIG\r");
    inquiry("III", [](CDriverTW2200& d) { TW2DRV_INF_RECORD_INTERVAL r; return d.GetRecordInterval(r); }, "III\r");
    inquiry("IEG", [](CDriverTW2200& d) { int32_t v[5]; return d.GetEndTriggerCond(v); }, "IEG\r");
    inquiry("IEL", [](CDriverTW2200& d) { TW2DRV_INF_TRIGGER_LEVEL l; return d.GetEndTriggerLevel(2, l); }, "IEL 2\r");
    inquiry("IET", [](CDriverTW2200& d) { TW2DRV_INF_TRIGGER_TIME t; return d.GetEndTriggerTime(t); }, "IET\r");
    inquiry("IEA", [](CDriverTW2200& d) { int32_t v[5]; return d.GetEndTriggerFlags(1, v); }, "IEA 1, 1\r");
    inquiry("IRD", [](CDriverTW2200& d) { TW2DRV_INF_INTERNAL_RECORD r; return d.GetInternalRecord(r); }, "IRD\r");
    inquiry("IFC", [](CDriverTW2200& d) { int32_t n; int64_t s; return d.GetFileCount(1, n, s); }, "IFC 1\r");
    inquiry("IFL", [](CDriverTW2200& d) { TW2DRV_INF_FILE f; return d.GetFileEntry(1, 3, f); }, "IFL 1, 3\r");
    inquiry("ILS", [](CDriverTW2200& d) { int32_t v[3]; return d.InquireLoggingStatus(v); }, "ILS\r");
    inquiry("ITY", [](CDriverTW2200& d) { std::string n; return d.GetUnitName(1, n); }, "ITY 1\r");
    inquiry("ISN", [](CDriverTW2200& d) { std::string a, b; return d.GetUnitSerial(1, a, b); }, "ISN 1\r");
    inquiry("IPG", [](CDriverTW2200& d) { int32_t v[5]; return d.GetPreTriggerCond(v); }, "IPG\r");
    inquiry("IPL", [](CDriverTW2200& d) { TW2DRV_INF_TRIGGER_LEVEL l; return d.GetPreTriggerLevel(3, l); }, "IPL 3\r");
    inquiry("IGS", [](CDriverTW2200& d) { int32_t v; return d.GetUnitFlag(3, v); }, "IGS 3\r");
    inquiry("IMS", [](CDriverTW2200& d) { TW2DRV_INF_MULTI_SCAN m; return d.GetMultiScan(0, m); }, "IMS 0\r");
    inquiry("ISM", [](CDriverTW2200& d) { int32_t v; return d.GetMeasureMode(v); }, "ISM\r");
    inquiry("ICR", [](CDriverTW2200& d) { int32_t a, b; return d.GetChannelRange(11, a, b); }, "ICR 2, 1\r");
    inquiry("IIS", [](CDriverTW2200& d) { TW2DRV_INF_STEP_LEVEL r; return d.GetStepLevel(r); }, "IIS\r");

    // Reads.
    add("RIB", [](CDriverTW2200& d) { int32_t v[10]; return d.ReadBalanceResult(1, v); }, "RIB 1\r");
    add("RMF", [](CDriverTW2200& d) { uint8_t b[60]; return d.ReadFileBlock(1, "DATA0001", 1, b); }, "RMF 1, DATA0001, 1\r");
    // The data read gives a code: 0 when a scan was delivered.
    add("RRB", [](CDriverTW2200& d) { TW2DRV_INF_UNIT_DATA u; return d.ReadUnitData(1, u); }, "RRB 1\r", 0);

    // Execution.
    add("ELR", [](CDriverTW2200& d) { return d.SendELR(); }, "ELR\r");
    add("ERS", [](CDriverTW2200& d) { return d.StartMeasureMode(0); }, "ERS 0\r");
    add("ERE", [](CDriverTW2200& d) { return d.StopMeasureMode(0); }, "ERE 0\r");
    add("EBA", [](CDriverTW2200& d) { return d.InitialBalance(1, 4); }, "EBA 1, 4\r");
    // The missing space after the comma is part of the expected line, unlike in the row before.
    add("EBA", [](CDriverTW2200& d) { return d.InitialBalanceAll(); }, "EBA 0,0\r");
    // Pulse channel 45 is split like the others: unit 5, channel 5.
    add("EPC", [](CDriverTW2200& d) { return d.ClearPulseCount(45); }, "EPC 5, 5\r");
    // EFA gives the answer code: 0 for success.
    add("EFA", [](CDriverTW2200& d) { return d.FinishAutoRecordFile(2); }, "EFA 2\r", 0);
    add("EDE", [](CDriverTW2200& d) { return d.DeleteFile(1, "DATA0002.DAT"); }, "EDE 1, DATA0002.DAT\r");
    add("ELO", [](CDriverTW2200& d) { return d.SendELO(); }, "ELO\r");
    return rows;
}

} // namespace tw8400test
