#pragma once
// What the export tests share: a device serving samples of every data type
// (and max/min pairs) from memory, recordings built from named fields with
// their settings files, and golden files compared byte for byte.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/analysis/tests/AnalyseTestSupport.h"
#include "app/shell/tests/TreeFileNodes.h"
#include "app/export/ConvCSV.h"
#include "calc/CalcInf.h"
#include "framework/Amp.h"
#include "framework/AmpInf.h"
#include "framework/DeviceTime.h"
#include "framework/tests/SmfBuilder.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "testing/fakes/FakeMemoryDevice.h"

namespace exporttest {

// A device whose channels have the given data types (0 analogue, 1 eight
// bits, 2 sixteen bits, 3 and 4 unitless), with a channel object of unit "V"
// each and every channel selected. With pairs, each sample is a maximum (the
// value) and a minimum (the value less 0.25).
class TypedDevice : public FakeMemoryDevice {
public:
    TypedDevice(std::vector<int> types, int64_t samples, std::function<double(int, int64_t)> value, bool pairs = false)
        : FakeMemoryDevice(int(types.size()), samples, std::move(value)), m_types(std::move(types)), m_pairs(pairs)
    {
        for (int ch = 1; ch <= m_channels; ++ch) {
            CAmp* amp = new CAmp(ch);
            amp->GetAmpInfPtr()->SetUnitCode(-1);
            amp->GetAmpInfPtr()->SetUserUnit("V");
            amp->SetItemData(1);
            m_amps.push_back(amp);
        }
        SetItemData(1u);
    }
    int GetDataType(int ch) override { return ch >= 1 && ch <= m_channels ? m_types[size_t(ch) - 1] : -1; }
    int GetDataFormat() override { return m_pairs ? 1 : 0; }
    int GetValue(void* line, int ch, double& value, int second) override
    {
        const int r = FakeMemoryDevice::GetValue(line, ch, value, 0);
        if (second)
            value -= 0.25;
        return r;
    }
    using FakeMemoryDevice::GetValue;
    uint32_t GetItemData(int ch) override { return CDevice::GetItemData(ch); }
    uint32_t SetItemData(int ch, uint32_t v) override { return CDevice::SetItemData(ch, v); }
    using CDevice::GetItemData;
    using CDevice::SetItemData;
    std::string GetDeviceTypeStr() override { return "TYPED"; }
    DEVICE_TIME GetRecStartTime() override { return start; }
    int64_t GetTriggerAddr() override { return trigger; }

    DEVICE_TIME start{5, 4, 3, 6, 5, 2024, 0};
    int64_t trigger = -1;

private:
    std::vector<int> m_types;
    bool m_pairs;
};

// Pins the process's time zone (a POSIX rule, no zone database needed) and
// restores the earlier one when it goes.
class ScopedZone {
public:
    explicit ScopedZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            m_saved = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedZone()
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<std::string> m_saved;
};

// Switches the numbers of the C library (and so the program's decimal mark)
// to a locale for its lifetime; Active() is false where the machine lacks it.
class ScopedNumericLocale {
public:
    explicit ScopedNumericLocale(const char* name) : m_previous(std::setlocale(LC_NUMERIC, nullptr))
    {
        m_active = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    ScopedNumericLocale(const ScopedNumericLocale&) = delete;
    ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;
    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

// The German locale the decimal-comma tests run under.
inline constexpr const char* kDecimalCommaLocale = "de_DE.UTF-8";

// The folder of the test's golden files.
inline std::string DataDir()
{
    // Beside this file, wherever the tests run from.
    const std::string here = __FILE__;
    const size_t slash = here.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : here.substr(0, slash)) + "/data";
}

// The file's bytes equal the golden file's. With KX_UPDATE_GOLDEN=1 the
// golden file is written instead (for a change that is meant; review it).
inline void ExpectGolden(const std::string& path, const std::string& golden)
{
    std::string got;
    ASSERT_TRUE(platform::ReadWholeFile(path, got)) << path;
    const std::string goldenPath = DataDir() + "/" + golden;
    if (const char* update = std::getenv("KX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(platform::WriteFileAtomic(goldenPath, got));
        return;
    }
    std::string want;
    ASSERT_TRUE(platform::ReadWholeFile(goldenPath, want)) << goldenPath;
    EXPECT_EQ(got, want) << "differs from " << goldenPath;
}

inline std::string Read(const std::string& path)
{
    std::string text;
    platform::ReadWholeFile(path, text);
    return text;
}

// Recordings of 16-bit lines (sample = base + 10 line + channel, which the
// generic device shows as 0.5 x + 1) as the analysis tests write them.
using anatest::Device16;
using anatest::WriteSmf;

// A calculation channel record of a formula, in the current layout.
inline CALC_INF Formula(const std::string& text)
{
    CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
    inf.SetFormula(text);
    return inf;
}

// A settings file written by program major.minor with one calculation
// group holding the given channel records (their kind data as stored).
inline std::string SettingsWithCalc(int major, int minor, const std::vector<std::vector<uint8_t>>& channels)
{
    FileNode group(0x20000, "Calculation");
    for (const auto& bytes : channels) {
        FileNode ch(0x21000, "F");
        std::memcpy(ch.rec.data() + 256, bytes.data(), std::min<size_t>(bytes.size(), 768));
        group.children.push_back(ch);
    }
    return ProjectFile(major, minor, {FileNode(0x10000, "Devices"), group});
}

// The export options of a case: the thinning and its step, then what differs from the dialog's defaults.
inline CsvOptions Opt(int thinning, int step, int timeInfo = 1, int timeForm = 0, int tab = 0, int header = 1, int raw = 0)
{
    CsvOptions o;
    o.thinning = thinning;
    o.step = step;
    o.timeInfo = timeInfo;
    o.timeForm = timeForm;
    o.tab = tab;
    o.header = header;
    o.raw = raw;
    return o;
}

} // namespace exporttest
