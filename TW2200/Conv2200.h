#pragma once
// CConv2200: converts a recording file of a TW2200 instrument
// (CInstFileTW2200) into a common measurement file: the device's records
// with its ten channels as the file sets them, and the samples of the
// channels it recorded through the family's record file.

#include <cstdint>
#include <memory>
#include <string>

class CAmp2200;
class CInstFileTW2200;
struct DEVICE_EXT_TW2200;

class CConv2200 {
public:
    // 1 when the file opens and names a model this family converts.
    static int IsInstrumentFile(const char* path);
    // Writes destination from source: 1 when written; 0 on failure, when
    // nothing is left at destination and the reason is in the log.
    static int Convert(const char* source, const char* destination);

    // Records whose values are in channel order are put several at a step
    // where the processor allows it: one at a step with SSSE3, or, for an
    // even count of values, several with AVX-512 VBMI; else one at a time
    // value by value. Tests limit the steps to compare the ways.
    enum class Steps { One, Ssse3, Vbmi };
    static bool CanTakeSteps(Steps steps);
    // The widest steps taken from now on (Vbmi, the widest there are, at
    // first).
    static void LimitSteps(Steps widest);

    // What the conversion takes from the header (public for its tests).
    static int32_t MapInstInputType(int code);
    static int32_t MapInstRangeCode(int code);
    static void ApplyInstChannelSettings(const CInstFileTW2200& in, CAmp2200& amp, int ch);
    static void ApplyInstTriggerSettings(const CInstFileTW2200& in, CAmp2200& amp, int ch);
    static void ApplyInstAlarmSettings(const CInstFileTW2200& in, CAmp2200& amp, int ch);
    static void ApplyInstBodyRecordTimes(const CInstFileTW2200& in, DEVICE_EXT_TW2200& ext);
    static void ApplyInstBodyRecordMode(const CInstFileTW2200& in, DEVICE_EXT_TW2200& ext);
};
