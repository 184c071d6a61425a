#pragma once
// What the analysis-window tests share: a host whose message line may be
// written from the display-data readers, a calculation object around a real
// CCalc, measurement files built from named fields, a folder with the
// program's INI file (its work folder is the folder itself), and a settings
// file written node by node.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../../../framework/tests/SmfBuilder.h"
#include "../../../framework/tests/TempIni.h"
#include "../../shell/tests/TreeFileNodes.h"
#include "app/analysis/AnalyseDoc.h"
#include "calc/Calc.h"
#include "calc/CalcInf.h"
#include "framework/DevGeneric.h"
#include "framework/MeasureFile.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Paths.h"
#include "testing/fakes/FakeMemoryDevice.h"

namespace anatest {

// A calculation group's object around a real manager.
class CalcObject : public CTreeObject {
public:
    void Destroy() override { delete this; }
    int GetChannelCount() override { return calc.GetCalcChNum(); }
    bool GetChannelRecord(int ch, uint8_t* out, size_t size) override
    {
        const CALC_INF* inf = calc.GetCalcInfPtr(ch);
        if (!inf)
            return false;
        std::memcpy(out, inf->data(), std::min(size, inf->size()));
        return true;
    }
    void SetSamplingRate(uint32_t us) override { calc.SetSamplingRate(us); }
    int AddDevice(CDevice* device) override { return calc.AddDevice(device); }
    CCalc* GetCalc() override { return &calc; }
    int AddFormula(const std::string& formula)
    {
        CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
        inf.SetFormula(formula);
        calc.AddCalcCh(&inf, 1);
        return calc.ResetCalc();
    }
    CCalc calc;

protected:
    ~CalcObject() override = default;
};

// The tree's host: counting objects, or a real calculation manager, and a
// message line that the readers may write from their threads.
class Host : public TestTreeHost {
public:
    CTreeObject* CreateObject(const TreeObjectInit& init) override
    {
        if (makeObject)
            if (CTreeObject* made = makeObject(init))
                return made;
        if (init.kind == TreeKind::kCalcGroup && realCalc) {
            calc = new CalcObject;
            return calc;
        }
        return TestTreeHost::CreateObject(init);
    }
    void SetLastErrorText(const std::string& text, uint32_t background) override
    {
        std::lock_guard lock(m_lock);
        messages.push_back(text);
        lastBackground = background;
    }
    std::vector<std::string> Messages()
    {
        std::lock_guard lock(m_lock);
        return messages;
    }
    bool Said(const std::string& text)
    {
        std::lock_guard lock(m_lock);
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }
    bool realCalc = false;
    CalcObject* calc = nullptr; // the last one made; owned by its node
    // Makes the object of a node when it gives one (tests with objects of their own).
    std::function<CTreeObject*(const TreeObjectInit&)> makeObject;

private:
    std::mutex m_lock;
};

// A device serving doubles from memory, with channels of any data type and
// samples the device reports as invalid (status 1, like an over-range value).
class MemoryDevice : public FakeMemoryDevice {
public:
    static constexpr double kInvalid = -1.0e300;
    MemoryDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value)
        : FakeMemoryDevice(channels, samples, std::move(value))
    {
        SetAnalyzeMode(1);
    }
    int GetDataType(int ch) override
    {
        if (ch < 1 || ch > m_channels)
            return -1;
        auto it = types.find(ch);
        return it == types.end() ? 0 : it->second;
    }
    int GetValue(void* line, int ch, double& value, int second) override
    {
        const int r = FakeMemoryDevice::GetValue(line, ch, value, second);
        return r == 0 && value == kInvalid ? 1 : r;
    }
    using FakeMemoryDevice::GetValue;
    void EnableSetting(int on) override
    {
        enableCalls.push_back(on);
        // The device's settings section (taken here) comes before the
        // display-data lock.
        enabledUnderDisplayLock = enabledUnderDisplayLock || CAnalyseDoc::HoldsDisplayLock();
        FakeMemoryDevice::EnableSetting(on);
    }
    std::map<int, int> types;     // channel -> data type (0 when absent)
    std::vector<int> enableCalls; // EnableSetting's arguments in order
    bool enabledUnderDisplayLock = false;
};

inline CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

// The INI file and work folder of one test; measurement files are opened
// into generic devices.
class Folder {
public:
    Folder()
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_ini.Write("FILE", "ERROR_LOG_FILE", "");
        CMeasureFile::SetDeviceFactory(&MakeGeneric);
    }
    ~Folder() { CMeasureFile::SetDeviceFactory(nullptr); }
    std::string operator/(const std::string& name) const { return (m_ini.Dir() / name).string(); }
    const std::filesystem::path& Dir() const { return m_ini.Dir(); }
    TempIni& Ini() { return m_ini; }
    // Names in the folder other than the INI file and logs.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(m_ini.Dir()))
            if (e.path().filename() != "korundex.ini" && e.path().extension() != ".log")
                found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    TempIni m_ini;
};

// A device of `lines` 16-bit lines of `channels` channels (sample = base + 10 line + channel).
inline smftest::DeviceSpec Device16(int lines, int channels = 2, int base = 100, int32_t code = 1234)
{
    smftest::DeviceSpec d;
    d.code = code;
    d.samples = lines;
    d.channels.assign(size_t(channels), smftest::ChannelSpec{});
    d.data = smftest::Lines16(lines, channels, base);
    return d;
}

// A measurement file; its PUB-MEAS period value and unit exponent as given.
inline void WriteSmf(const std::string& path, std::vector<smftest::DeviceSpec> devices, int32_t period = 1000,
                     int32_t exponent = 0, const char* title = nullptr)
{
    smftest::FileSpec f;
    f.period = period;
    f.devices = std::move(devices);
    smftest::Layout layout;
    std::vector<uint8_t> bytes = smftest::BuildSmf(f, &layout);
    platform::PutI32LE(bytes.data() + layout.meas + 88, exponent);
    if (title)
        std::memcpy(bytes.data() + layout.meas + 16, title, std::min<size_t>(std::strlen(title), 32));
    smftest::WriteBytes(path, bytes);
}

inline std::string SettingsFile(int major, int minor, std::vector<FileNode> children, const std::string& name = "Plant")
{
    return ProjectFile(major, minor, std::move(children), name);
}

inline std::vector<std::string> ChildNames(const CTreeData* n)
{
    std::vector<std::string> names;
    for (CTreeData* c = n ? n->FirstChild() : nullptr; c; c = c->Next())
        names.push_back(c->Name());
    return names;
}

} // namespace anatest
