/*
 * Turns each call into one command line, a mnemonic followed by its fields in wire order, and
 * hands it to the transport base, which does the exchange and supplies the result. Methods that
 * build a line take the exchange lock first and report success at once when there is no hardware;
 * the private send helpers count on their caller having done so. The file methods build nothing
 * and forward to the base with the storage fixed. Values that cannot be sent or understood are
 * noted as a result with the transport marked good, and the method returns 0.
 */
#pragma once
// The member definitions of CDriver2200, for the translation units that
// make a driver of the family over a transport (Driver2200.cpp for the
// shared transports; a test for its own).

#include <algorithm>
#include <cstring>
#include <vector>

#include "TW2200/Driver2200.h"
#include "TW2200/IntervalRules2200.h"
#include "TW8400/CommandLine.h"
#include "platform/core/Lock.h"
#include "platform/core/Text.h"

namespace driver2200 {

// The unit every command of the family names: its only one.
constexpr int32_t kUnit = 0;
constexpr int32_t kStorage = 1;

// The six calendar fields of a time (two-digit year); six zeros for a time
// without a date. False for a time that is no calendar time.
inline bool AddDateFields(CCommandLine& line, const DATE_TIME& t)
{
    // Either half being -1 is enough to make the time count as one without a date. The zeros keep
    // the line at six fields, since the fields are told apart by position.
    if (t.day == -1 || t.time == -1) {
        for (int i = 0; i < 6; ++i)
            line.Int(0);
        return true;
    }
    DATE_TIME_FIELDS f;
    // The split comes before the first field is added, so on failure the line holds no part of a
    // date. The caller must then drop the line and not send it.
    if (!SplitDateTime(t.time, t.day, f, CInstrumentModel::TW2200()))
        return false;
    line.Int(f.year % 100).Int(f.month).Int(f.day).Int(f.hour).Int(f.minute).Int(f.second);
    return true;
}

} // namespace driver2200

// A macro and not a function, because lk has to live in the calling method and hold the exchange
// lock until that method returns. Without hardware the method ends here with 1, before any query
// output is filled, so the caller's variables keep their earlier values. It must stand as
// statements of its own, never under an unbraced if.
#define KX_2200_NO_HARDWARE_SUCCESS()        \
    platform::Lock lk(this->m_exchangeLock); \
    if (this->m_noHardware)                  \
        return 1

template <class T>
int CDriver2200<T>::SetAllScaling(int32_t channel, const TW2DRV_INF_SCALING& s)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    CCommandLine line("SCC");
    line.Int(channel).Int(s.conversion).Real(s.inputMin).Real(s.inputMax).Int(s.inputDecimal);
    line.Real(s.outputMin).Real(s.outputMax).Int(s.outputDecimal).Text(s.unit);
    return this->SendSetting(line);
}

template <class T>
int CDriver2200<T>::GetScaling(int32_t channel, TW2DRV_INF_SCALING& out)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    return this->InquireScaling(CCommandLine("ICC").Int(channel), out);
}

template <class T>
int CDriver2200<T>::StopMeasureMode(int32_t)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    return this->SendSetting(CCommandLine("EMD"));
}

template <class T>
int CDriver2200<T>::StartMeasureMode(int32_t flag)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    return this->SendSetting(CCommandLine("EME").Int(flag));
}

template <class T>
int CDriver2200<T>::InquireLoggingStatus(int32_t out[3])
{
    KX_2200_NO_HARDWARE_SUCCESS();
    return this->InquireInts(CCommandLine("ILS").Int(driver2200::kUnit), out, 3);
}

template <class T>
int CDriver2200<T>::GetBurnOut(int32_t& out)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    return this->InquireInts(CCommandLine("IBS").Int(driver2200::kUnit), &out, 1);
}

template <class T>
int CDriver2200<T>::GetScanInterval(int32_t& kind, double& seconds)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!this->Inquire(CCommandLine("ISI").Int(driver2200::kUnit), 2, fields))
        return 0;
    int32_t k = 0;
    double s = 0;
    // Both fields are parsed into locals first, so an answer with one bad field changes neither of
    // the caller's values.
    if (!ParseIntField(fields[0], k) || !ParseRealField(fields[1], s)) {
        this->NoteResult(CDriverTW2200::TRANSPORT_OK, CDriverTW2200::ANSWER_FIELDS);
        return 0;
    }
    kind = k;
    seconds = s;
    return 1;
}

template <class T>
int CDriver2200<T>::GetFileCount(int32_t, int32_t& count, int64_t& totalSize)
{
    // The qualified call runs the transport's own version; an unqualified one would come back to
    // this override and recurse. No lock is taken at this level.
    return T::GetFileCount(driver2200::kStorage, count, totalSize);
}

template <class T>
int CDriver2200<T>::DeleteFile(int32_t, const std::string& fileName)
{
    return T::DeleteFile(driver2200::kStorage, fileName);
}

template <class T>
int CDriver2200<T>::ReadFileBlock(int32_t, const std::string& baseName, int32_t block,
                                  uint8_t out[CDriverTW2200::kFileBlockBytes])
{
    return T::ReadFileBlock(driver2200::kStorage, baseName, block, out);
}

template <class T>
int CDriver2200<T>::GetUnitFlag(int32_t, int32_t&)
{
    return 1;
}

template <class T>
int CDriver2200<T>::SetDateTime(const DATE_TIME& t)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    CCommandLine line("SDT");
    // The day is tested first because AddDateFields accepts a day of -1 and writes six zeros,
    // which suits a trigger without a date but not the setting of the clock.
    if (t.day < 0 || !driver2200::AddDateFields(line, t)) {
        this->NoteResult(CDriverTW2200::TRANSPORT_OK, CDriverTW2200::ANSWER_BAD_PARAMETER);
        return 0;
    }
    return this->SendSetting(line);
}

// The unnamed last parameter is never written, as the answer read here has just six fields.
template <class T>
int CDriver2200<T>::GetDateTime(DATE_TIME& out, int32_t*)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    int32_t v[6];
    if (!this->InquireInts(CCommandLine("IDT").Int(driver2200::kUnit), v, 6))
        return 0;
    // Year (two digits), month, day, hour, minute, second.
    const DATE_TIME_FIELDS f{v[0], v[1], v[2], v[3], v[4], v[5]};
    DATE_TIME t;
    // The fields must form a calendar time before out is assigned; an impossible date leaves the
    // caller's value alone and is noted as a fault in the answer's fields.
    if (!MakeDateTime(f, t, CInstrumentModel::TW2200())) {
        this->NoteResult(CDriverTW2200::TRANSPORT_OK, CDriverTW2200::ANSWER_FIELDS);
        return 0;
    }
    out = t;
    return 1;
}

template <class T>
int CDriver2200<T>::InitialBalance(int32_t, int32_t channelInUnit)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    CCommandLine line("EBA");
    line.Int(driver2200::kUnit);
    // Channel 3, for example, gives 0, 0, 1 and then zeros, while 0 gives a 1 for each channel.
    // The number counts from 1.
    for (int32_t ch = 1; ch <= kUnitChannels; ++ch)
        line.Int(channelInUnit == 0 || channelInUnit == ch ? 1 : 0);
    return this->SendSetting(line);
}

template <class T>
int CDriver2200<T>::InitialBalanceAll()
{
    // Takes no lock of its own, since InitialBalance does that and also handles the case without
    // hardware.
    return InitialBalance(driver2200::kUnit, 0);
}

template <class T>
int CDriver2200<T>::SetAlarmCond(int32_t channel, const TW2DRV_INF_ALARM& a)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    CCommandLine line("SAC");
    line.Int(driver2200::kUnit).Int(channel);
    // Kind and level alternate, so eight fields follow the unit and the channel.
    for (int i = 0; i < 4; ++i)
        line.Int(a.kind[i]).Real(a.level[i]);
    return this->SendSetting(line);
}

// Called with the exchange lock already held by the two flag setters, which differ only in the
// mnemonic they pass.
template <class T>
int CDriver2200<T>::SendFlags(const char* mnemonic, const int32_t flags[4])
{
    CCommandLine line(mnemonic);
    line.Int(1);
    for (int i = 0; i < 4; ++i)
        line.Int(flags[i]);
    return this->SendSetting(line);
}

template <class T>
int CDriver2200<T>::SetStartTriggerFlags(int32_t, const int32_t flags[4])
{
    KX_2200_NO_HARDWARE_SUCCESS();
    return SendFlags("SSA", flags);
}

template <class T>
int CDriver2200<T>::SetEndTriggerFlags(int32_t, const int32_t flags[4])
{
    KX_2200_NO_HARDWARE_SUCCESS();
    return SendFlags("SEA", flags);
}

template <class T>
int CDriver2200<T>::SetStartTriggerCond(const TW2DRV_INF_TRIGGER_COND& c)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    // The last parameter is the condition's level; the family's start
    // condition never carries one, and a level of 0 goes out as "0".
    return this->SendSetting(
        CCommandLine("SSG").Int(1).Int(c.value[0]).Int(c.value[1]).Int(c.value[2]).Int(c.value[3]).Int(0));
}

template <class T>
int CDriver2200<T>::SendTriggerTime(const char* mnemonic, const TW2DRV_INF_TRIGGER_TIME& t)
{
    CCommandLine line(mnemonic);
    // A trigger time without a date is valid here and goes out as zeros; only a date that cannot
    // be split is refused, before anything is sent.
    if (!driver2200::AddDateFields(line, t.time)) {
        this->NoteResult(CDriverTW2200::TRANSPORT_OK, CDriverTW2200::ANSWER_BAD_PARAMETER);
        return 0;
    }
    return this->SendSetting(line);
}

template <class T>
int CDriver2200<T>::SetStartTriggerTime(const TW2DRV_INF_TRIGGER_TIME& t)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    return SendTriggerTime("SST", t);
}

template <class T>
int CDriver2200<T>::SetEndTriggerTime(const TW2DRV_INF_TRIGGER_TIME& t)
{
    KX_2200_NO_HARDWARE_SUCCESS();
    return SendTriggerTime("SET", t);
}

template <class T>
int CDriver2200<T>::SetRecordInterval(TW2DRV_INF_RECORD_INTERVAL& rec, int32_t scanInterval, bool* corrected)
{
    // Cleared ahead of the early return below, so that without hardware the caller does not read
    // an old value as a correction.
    if (corrected)
        *corrected = false;
    KX_2200_NO_HARDWARE_SUCCESS();
    int verdict = 0;
    // The check may change rec.interval in place, and the caller reads the corrected periods back
    // from rec. Entries with a count of 0 are not checked and keep their period, yet still go out,
    // because the command has five pairs whatever is in use.
    for (int i = 0; i < 5; ++i)
        if (rec.count[i] != 0)
            verdict = std::max(verdict, CheckCollectionInterval2200(scanInterval, rec.interval[i]));
    if (verdict != 0 && corrected)
        *corrected = true;
    CCommandLine line("SII");
    for (int i = 0; i < 5; ++i) {
        // A period of 0 goes out as the shortest, a tenth of a second.
        const int32_t tenths = rec.interval[i] != 0 ? rec.interval[i] : 1;
        // Tenths become seconds: 25 goes out as 2.5, and a period of 0 as 0.1. The replacement for
        // 0 is made in the local only, so rec still holds 0 afterwards.
        line.Real(tenths / 10.0).Int(rec.count[i]);
    }
    return this->SendSetting(line);
}

template <class T>
int CDriver2200<T>::SetAlarmOutput(const int32_t first[4], const int32_t second[4])
{
    KX_2200_NO_HARDWARE_SUCCESS();
    int32_t mask = 0;
    // Flags 1 and 3 of the first set alone give 1 + 4 = 5. The same flag in both sets counts
    // twice: flag 1 in each gives 2.
    for (int i = 0; i < 4; ++i)
        mask += (first[i] ? 1 << i : 0) + (second[i] ? 1 << i : 0);
    return this->SendSetting(CCommandLine("SAO").Int(mask).Int(0));
}

#undef KX_2200_NO_HARDWARE_SUCCESS
