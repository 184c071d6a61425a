#pragma once
// An acquisition window under test: the real document, frame and view on a
// plain main frame, a project tree whose devices are scripted fakes, an INI
// and folders of the test's own and scripted answers to every question. The
// display timer is stopped: the test ticks by hand.

#include "app/acquisition/DeviceNoticeRelay.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/shell/DevConnectInf.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "app/shell/tests/ShellTestFolder.h"
#include "framework/AmpInf.h"
#include "framework/DevTriggerInf.h"
#include "framework/FileEx.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/ScriptedUi.h"
#include "testing/fakes/FakeMemoryDevice.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A device whose answers the test sets: connection, recording, start and
// stop, sampling limits, trigger, status and saving. Its samples are those
// of the memory device: sample s of channel ch is ch * 1000 + s.
class RunDevice : public FakeMemoryDevice {
public:
    explicit RunDevice(int channels = 4)
        : FakeMemoryDevice(channels, 0, [](int ch, int64_t s) { return double(ch) * 1000.0 + double(s); })
    {
    }
    // A device the tree destroys leaves the host's list of the test's devices.
    ~RunDevice() override
    {
        if (registry)
            std::erase(*registry, this);
    }
    std::vector<RunDevice*>* registry = nullptr;

    int Open(tConnectInf, int index, platform::MessageTarget* owner, uint32_t msg) override
    {
        m_index = index;
        m_owner = owner;
        m_noticeMsg = msg;
        m_open = openResult;
        return openResult;
    }
    int Close() override
    {
        ++closes;
        m_open = 0;
        return 1;
    }
    int IsOpen() override { return m_open; }
    int IsConnect() override { return connected ? 1 : 0; }
    uint32_t IsDeviceRecordable() override { return recordable; }
    int GetDataType(int ch) override
    {
        if (ch < 1 || ch > m_channels)
            return -1;
        const auto logic = logicTypes.find(ch);
        return logic != logicTypes.end() ? logic->second : channelDataType;
    }
    int IsRecording() override { return recording ? 1 : 0; }
    int IsRecordWaiting() override { return waiting ? 1 : 0; }
    int MeasureStart(const char* file, int64_t limit) override
    {
        starts.push_back({file ? file : "", limit});
        if (!startResult)
            return 0;
        recording = true;
        SetSamples(0);
        return 1;
    }
    int MeasureGo() override
    {
        ++goes;
        waiting = false;
        return 1;
    }
    int MeasureStop() override
    {
        ++stops;
        if (stopEnds)
            recording = false;
        return 1;
    }
    int MonitorStart(const char*, int) override
    {
        ++monitorStarts;
        return monitorResult;
    }
    int MonitorStop() override
    {
        ++monitorStops;
        return 1;
    }
    int SetSamplingRate(uint32_t rate) override
    {
        rates.push_back(rate);
        return rate >= shortest && rate <= longest ? 1 : 0;
    }
    // An instrument that scans only at this interval, whatever it is asked.
    uint32_t ChkSamplingRate(uint32_t rate) override { return ownInterval ? ownInterval : rate; }
    uint32_t GetMaxSamplingRate() override { return shortest; }
    uint32_t GetMinSamplingRate() override { return longest; }
    uint32_t GetSamplingRatePitch() override { return pitch; }
    int SetTriggerInf(tDevTriggerInf& inf) override
    {
        trigger = inf;
        return triggerError;
    }
    int64_t CalcPriTriggerBuffSize(int64_t lines) override { return lines * lineBytes; }
    int SetRecordMode(int mode) override
    {
        recordModes.push_back(mode);
        return 1;
    }
    int GetMeasureStatus(int& detail) override
    {
        detail = statusDetail;
        return measureStatus;
    }
    int GetDevStateEx() override { return devState; }
    int GetLastErrorStr(int code, std::string& text) override
    {
        text = "error " + std::to_string(code);
        return 1;
    }
    int SendTrigger() override { return ++triggers; }
    int Save(CFileEx& file, int64_t start, int64_t end, int32_t) override
    {
        saves.push_back({start, end});
        if (!saveResult)
            return 0;
        const std::string mark = "RUNDEVICE " + std::to_string(GetSampleCount());
        return file.Write(mark.data(), int64_t(mark.size())) == int64_t(mark.size()) ? 1 : 0;
    }
    int GetDeviceDataType() override { return dataType; }
    int64_t GetLostScanCount() const override { return lostScans; }
    int64_t GetFlaggedScanCount() const override { return flaggedScans; }
    int32_t GetDeviceCode() override { return 401; }
    int SetAlarmInf(int ch, int upperOn, double upper, int lowerOn, double lower, int32_t) override
    {
        alarmLimits.push_back({ch, upperOn, upper, lowerOn, lower});
        return 1;
    }
    int GetAlarmConditin(int ch, int32_t& upper, int32_t& upperLatched, int32_t& lower,
                         int32_t& lowerLatched) override
    {
        upper = upperLatched = ch == 1 && upperAlarm ? 1 : 0;
        lower = lowerLatched = 0;
        return 1;
    }

    // Its settings windows: what was asked, as "show <target>", "modal <target> <interval>",
    // "function <target> <page>", "hide".
    int ShowSetting(int target, platform::MessageTarget*) override
    {
        settings.push_back("show " + std::to_string(target));
        return 1;
    }
    int ShowSettingOfDoMode(int target, platform::MessageTarget*, int interval) override
    {
        settings.push_back("modal " + std::to_string(target) + " " + std::to_string(interval));
        return 1;
    }
    int ShowSettingEx(int target, platform::MessageTarget*, int page) override
    {
        settings.push_back("function " + std::to_string(target) + " " + std::to_string(page));
        return 1;
    }
    int HideSetting(int) override
    {
        settings.push_back("hide");
        return hideResult;
    }
    std::vector<std::string> settings;
    int hideResult = 1;
    // What the sheets read: per-sample status words, other signals, logic
    // channels with their records, pairs of values (data format 1).
    int GetValue(void* line, int ch, double& value, int second) override
    {
        const int r = FakeMemoryDevice::GetValue(line, ch, value, second);
        if (r < 0)
            return r;
        if (second)
            value -= pairSpread;
        return statusOf ? statusOf(ch, value) : r;
    }
    using FakeMemoryDevice::GetValue;
    int GetDataFormat() override { return dataFormat; }
    AMP_INF* GetAmpInfPtr(int ch) override
    {
        if (ch < 1 || ch > m_channels)
            return nullptr;
        if (amps.size() < size_t(m_channels))
            amps.resize(size_t(m_channels));
        return &amps[size_t(ch) - 1];
    }
    void SetSignal(std::function<double(int, int64_t)> value) { m_value = std::move(value); }
    // A camera's picture: imageWidth x imageHeight of one colour.
    int GetImageInfo(DEVICE_IMAGE_INFO* info) override
    {
        if (!info || imageWidth <= 0)
            return 0;
        info->width = imageWidth;
        info->height = imageHeight;
        return 1;
    }
    int DrawImage(void* dc, void*, int64_t, void*) override
    {
        ++imageDraws;
        static_cast<platform::DrawContext*>(dc)->FillSolidRect(platform::Rect{0, 0, imageWidth, imageHeight},
                                                                imageColour);
        return 1;
    }
    int imageWidth = 0;
    int imageHeight = 0;
    uint32_t imageColour = 0;
    int imageDraws = 0;
    std::function<int(int ch, double value)> statusOf;
    std::map<int, int> logicTypes; // channel (1-based) -> data type 1..4
    std::vector<AMP_INF> amps;
    int dataFormat = 0;
    double pairSpread = 0.0;

    // A notice as the device posts it (through the relay it was opened with).
    void Notify(uint32_t code, int32_t value = 0) { SendMessageToApp(code, value); }
    void Produce(int64_t samples) { SetSamples(GetSampleCount() + samples); }
    platform::MessageTarget* Owner() const { return m_owner; }

    int channelDataType = 0;
    int openResult = 1;
    bool connected = true;
    uint32_t recordable = 3;
    bool recording = false;
    bool waiting = false;
    bool stopEnds = true;
    int startResult = 1;
    int monitorResult = 1;
    uint32_t shortest = 1000;
    uint32_t longest = 3600000000u;
    uint32_t pitch = 1000;
    uint32_t ownInterval = 0;
    int triggerError = 0;
    int64_t lineBytes = 64;
    int measureStatus = 0;
    int statusDetail = 0;
    int devState = 0;
    int saveResult = 1;
    int dataType = 1;
    int64_t lostScans = 0;
    int64_t flaggedScans = 0;
    int closes = 0;
    int goes = 0;
    int stops = 0;
    int monitorStarts = 0;
    int monitorStops = 0;
    int triggers = 0;
    struct Start {
        std::string file;
        int64_t limit;
    };
    std::vector<Start> starts;
    std::vector<uint32_t> rates;
    std::vector<int> recordModes;
    std::vector<std::pair<int64_t, int64_t>> saves;
    tDevTriggerInf trigger;
    struct AlarmLimits {
        int ch, upperOn;
        double upper;
        int lowerOn;
        double lower;
    };
    std::vector<AlarmLimits> alarmLimits;
    bool upperAlarm = false;
};

// The calculation manager or spectrum-analysis object of a test project:
// writes down the devices it is given and loses.
class DeviceListObject : public CTreeObject {
public:
    explicit DeviceListObject(std::vector<std::string>& log) : m_log(log) {}
    void Destroy() override { delete this; }
    int AddDevice(CDevice* device) override
    {
        m_log.push_back("add " + std::to_string(device->GetIndex()));
        return 1;
    }
    void RemoveDevice(int number) override { m_log.push_back("remove " + std::to_string(number)); }
    void SetSamplingRate(uint32_t us) override { m_log.push_back("rate " + std::to_string(us)); }
    CCalc* GetCalc() override { return calc; }
    CCalc* calc = nullptr; // a test's calculation manager, when it has one

private:
    std::vector<std::string>& m_log;
};

// A background picture of one colour.
class SolidPicture : public CTreeObject {
public:
    explicit SolidPicture(platform::COLORREF colour) : m_colour(colour) {}
    void Destroy() override { delete this; }
    bool GetPicture(platform::Bitmap& out) override
    {
        if (!out.Create(16, 16))
            return false;
        platform::DrawContext dc(out);
        dc.FillSolidRect(platform::Rect{0, 0, 16, 16}, m_colour);
        return true;
    }

private:
    ~SolidPicture() override = default;
    platform::COLORREF m_colour;
};

// Makes RunDevices for every device node and keeps them for the test.
class RunHost : public CTreeHost {
public:
    CTreeObject* CreateObject(const TreeObjectInit& init) override
    {
        if (init.kind == TreeKind::kPicture && pictureColour)
            return new SolidPicture(*pictureColour);
        if (init.kind == TreeKind::kCalcGroup) {
            auto* group = new DeviceListObject(calcLog);
            group->calc = calc;
            return group;
        }
        return nullptr;
    }
    std::vector<std::string> calcLog;
    CCalc* calc = nullptr; // given to the calculation group when it is made
    std::optional<platform::COLORREF> pictureColour; // pictures made show it
    CDevice* CreateDeviceByCode(int32_t) override
    {
        auto* d = new RunDevice(channels);
        if (configure)
            configure(*d);
        devices.push_back(d);
        d->registry = &devices;
        return d;
    }
    int MaxChannelCount() override { return 32; }
    int AutoMakeSheetNum() override { return 8; }
    bool IsDesignMode() override { return SysData().IsDesignMode() != 0; }
    int channels = 4;
    std::function<void(RunDevice&)> configure;
    std::vector<RunDevice*> devices; // not owned: the tree destroys them
};

class AcquisitionTest : public ::testing::Test {
protected:
    AcquisitionTest() : ui([](const std::string& s) { ADD_FAILURE() << s; })
    {
        // The view alone fills its frame: the drawing is measured in it.
        CMeasureFrame::SetSettingsPaneWanted(false);
        ui.Install();
        workDir = folder.Path("work");
        recordDir = folder.Path("records");
        std::filesystem::create_directories(workDir);
        platform::ProfileWriteString("FILE", "WORK_DIR", workDir, folder.Ini());
        GLBL_SYSDATA& sys = SysData();
        designModeBefore = sys.m_bDesignMode;
        sys.m_nRunState = RUNSTATE_IDLE;
        sys.m_pRunDoc = nullptr;
        sys.m_nRepeatLeft = sys.m_nRepeatTotal = 0;
        sys.m_nRepeatParam = 0;
        sys.m_nSaveDevSetPC = 1;
        sys.m_nMaxPriTriggerCount = 5000;
        sys.m_nMaxPriTriggerMByte = 48;
        sys.m_nRecordTarget = 2;
        sys.m_szProjectPath = folder.Path("Measure.smp");
        CMeasureFrame::s_bAbort = 0;
        CMeasureFrame::s_nBusy = 0;
        CMeasureFrame::s_nStopWaitTicks = 0;
        CMeasureFrame::s_nStillRecording = 0;
        tmpl = std::make_unique<platform::DocTemplate>(
            IDR_MEASURE, "\nMeasure\nMeasure\nMeasure Project (*.smp)\n.smp\nMeasure.Document\nMeasure Document",
            [this] { return std::make_unique<CMeasureDoc>(host); }, [] { return std::make_unique<CMeasureFrame>(); },
            [] { return std::make_unique<CMeasureDispView>(); });
        tmpl->SetMainFrame(&main);
    }
    ~AcquisitionTest() override
    {
        CMeasureFrame::SetSettingsPaneWanted(true);
        tmpl->CloseAllDocuments();
        tmpl.reset();
        SysData().m_nRunState = RUNSTATE_IDLE;
        SysData().m_pRunDoc = nullptr;
        // A new project switches the program to design mode: later tests in
        // this process draw as they would without it.
        SysData().m_bDesignMode = designModeBefore;
        EXPECT_EQ(ui.Remaining(), 0u) << "scripted answers left over";
    }
    int32_t designModeBefore = 0;

    // A new project whose devices have read their instruments (notice 1).
    CMeasureDoc& NewProject()
    {
        doc = dynamic_cast<CMeasureDoc*>(tmpl->OpenDocumentFile({}));
        EXPECT_NE(doc, nullptr);
        frame = doc->Frame();
        frame->KillDisplayTimer();
        for (RunDevice* d : host.devices)
            d->Notify(1);
        Pump();
        auto rec = doc->Recording();
        platform::PutCp932Field(doc->DeviceRoot()->Record().data() + RecordingSettings::kFolder, 260, recordDir);
        return *doc;
    }
    // A further device, added as the device root's settings page would.
    void SelectAndAddDevice()
    {
        doc->SelectNode(doc->DeviceRoot());
        const tDevConnectInf connect = tDevConnectInf::Defaults();
        doc->AddObject(connect.data());
    }
    // A further device that has read its instrument.
    void AddOpenedDevice()
    {
        SelectAndAddDevice();
        Pump();
        static_cast<RunDevice*>(doc->Device(doc->DeviceCount() - 1))->Notify(1);
        Pump();
    }
    RunDevice& Dev(int slot) { return *static_cast<RunDevice*>(doc->Device(slot)); }
    RecordingSettings Rec() { return RecordingSettings(*doc->DeviceRoot()); }
    CTreeRecord& RootRecord() { return doc->DeviceRoot()->Record(); }
    // A run of samples PC recording runs of count samples, interval in ms.
    void SetUpRuns(int repeat, int64_t samples, int intervalMs = 10)
    {
        CTreeRecord& r = RootRecord();
        r.SetI32(RecordingSettings::kTarget, 2);
        r.SetI32(RecordingSettings::kIntervalValue, intervalMs);
        r.SetI32(RecordingSettings::kIntervalUnit, 0);
        r.SetI32(RecordingSettings::kRepeatCount, repeat);
        r.SetI32(RecordingSettings::kStopByTime, 0);
        r.SetI64(RecordingSettings::kSampleCount, samples);
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            frame->OnTimer(CMeasureFrame::kDisplayTimer);
    }
    // Delivers the notices the devices posted.
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The recording folder of today as the rules make it.
    std::string TodayFolder() const { return recordDir + "/USER/" + SysData().m_strToday; }
    std::string Message() const { return SysData().GetMessageText(); }

    ShellTestFolder folder;
    std::string workDir;
    std::string recordDir;
    platform::ScriptedUi ui;
    RunHost host;
    platform::MdiFrame main;
    std::unique_ptr<platform::DocTemplate> tmpl;
    CMeasureDoc* doc = nullptr;
    CMeasureFrame* frame = nullptr;
};
