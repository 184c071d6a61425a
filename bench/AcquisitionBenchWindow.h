#pragma once
// What the acquisition benchmarks share: a device that samples every 10 ms
// (by hand or by the clock), and an acquisition window of such devices
// recording on the PC, with its display timer stopped so that a benchmark
// ticks it itself; optionally one Y-T sheet of every channel across the
// window, painted at a given size.

#include "app/acquisition/ChannelReadBuffer.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/DevConnectInf.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "framework/FileEx.h"
#include "platform/core/Text.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/MdiFrame.h"
#include "testing/fakes/FakeMemoryDevice.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace acqbench {

using Clock = std::chrono::steady_clock;
constexpr int kSampleMs = 10;

// A device that samples every 10 ms: by hand (Advance) or by the clock. Its
// channels rise slowly, or (waves) carry sines of their own periods so that
// a trace spreads over its plot.
class BenchDevice : public FakeMemoryDevice {
public:
    BenchDevice(int channels, bool waves)
        : FakeMemoryDevice(channels, 0, waves ? Wave : Ramp)
    {
    }
    static double Ramp(int ch, int64_t s) { return double(ch) + double(s) * 0.001; }
    static double Wave(int ch, int64_t s) { return std::sin(double(s) * 0.01 * double(ch)) * double(ch); }
    int Open(tConnectInf, int index, platform::MessageTarget* owner, uint32_t msg) override
    {
        m_index = index;
        m_owner = owner;
        m_noticeMsg = msg;
        m_open = 1;
        return 1;
    }
    int Close() override
    {
        m_open = 0;
        return 1;
    }
    int IsConnect() override { return 1; }
    uint32_t IsDeviceRecordable() override { return 3; }
    int GetDataType(int ch) override { return ch >= 1 && ch <= m_channels ? 0 : -1; }
    int IsRecording() override { return recording ? 1 : 0; }
    int SetSamplingRate(uint32_t) override { return 1; }
    int MeasureStart(const char*, int64_t) override
    {
        recording = true;
        started = Clock::now();
        SetSamples(0);
        return 1;
    }
    int MeasureStop() override
    {
        recording = false;
        return 1;
    }
    int64_t GetSampleCount() override
    {
        if (!realTime || !recording)
            return m_samples;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        return ms / kSampleMs;
    }
    int Save(CFileEx& file, int64_t, int64_t, int32_t) override { return file.Write("BENCH", 5) == 5 ? 1 : 0; }
    void Advance(int64_t n) { SetSamples(m_samples + n); }
    // Tells the window the device has read its instrument.
    void Opened() { SendMessageToApp(1, 0); }

    bool recording = false;
    bool realTime = false;
    Clock::time_point started;
};

class BenchHost : public CTreeHost {
public:
    BenchHost(int channels, bool waves) : m_channels(channels), m_waves(waves) {}
    CDevice* CreateDeviceByCode(int32_t) override
    {
        auto* d = new BenchDevice(m_channels, m_waves);
        devices.push_back(d);
        return d;
    }
    int MaxChannelCount() override { return std::max(32, m_channels); }
    int AutoMakeSheetNum() override { return 8; }
    std::vector<BenchDevice*> devices;

private:
    int m_channels;
    bool m_waves;
};

// An acquisition window of `devices` devices recording on the PC.
struct Window {
    Window(int devices, int channels, const std::string& folder, bool waves = false) : host(channels, waves)
    {
        tmpl = std::make_unique<platform::DocTemplate>(
            IDR_MEASURE, "\nMeasure\nMeasure\nMeasure Project (*.smp)\n.smp\nMeasure.Document\nMeasure Document",
            [this] { return std::make_unique<CMeasureDoc>(host); }, [] { return std::make_unique<CMeasureFrame>(); },
            [] { return std::make_unique<CMeasureDispView>(); });
        tmpl->SetMainFrame(&main);
        doc = dynamic_cast<CMeasureDoc*>(tmpl->OpenDocumentFile({}));
        frame = doc->Frame();
        frame->KillDisplayTimer();
        const tDevConnectInf connect = tDevConnectInf::Defaults();
        for (int i = 1; i < devices; ++i) {
            doc->SelectNode(doc->DeviceRoot());
            doc->AddObject(connect.data());
        }
        CTreeRecord& r = doc->DeviceRoot()->Record();
        r.SetI32(RecordingSettings::kIntervalValue, kSampleMs);
        r.SetI32(RecordingSettings::kIntervalUnit, 0);
        r.SetI64(RecordingSettings::kSampleCount, 0);
        platform::PutCp932Field(r.data() + RecordingSettings::kFolder, 260, folder);
        for (BenchDevice* d : host.devices)
            d->Opened();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        for (int i = 0; i < doc->DeviceCount(); ++i) {
            doc->AllocChannelTables(i);
            doc->FillChannelTables(i);
            doc->RebuildReadBuffers(i);
        }
    }
    ~Window()
    {
        frame->OnRunStop();
        for (BenchDevice* d : host.devices)
            d->recording = false;
        for (int i = 0; i < 3 && SysData().m_nRunState != RUNSTATE_IDLE; ++i)
            frame->OnTimer(CMeasureFrame::kDisplayTimer);
        tmpl->CloseAllDocuments();
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // One Y-T sheet across the window with a band for every channel of
    // device 0, spanning `span` samples; the window's other sheets put away.
    void ShowEveryChannel(int span)
    {
        doc->WindowRoot()->Record().SetI64(WindowField::kDisplayCount, span);
        // The first tick makes the window's layout the active one.
        frame->OnTimer(CMeasureFrame::kDisplayTimer);
        CTreeData* sheets = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
        for (CTreeData* c = sheets->FirstChild(); c; c = c->Next())
            c->Record().SetCheck(0);
        CTreeRecord rec;
        rec.SetKind(TreeKind::kYtSheet);
        rec.SetCheck(kTreeChecked);
        rec.SetName("Y-T");
        const int32_t layout[4] = {0, 70, 1000, 1000};
        for (size_t i = 0; i < 4; ++i)
            rec.SetI32(CTreeRecord::kLayoutRect + 4 * i, layout[i]);
        rec.SetI32(SheetField::kGrid, 1);
        auto* yt = new CTreeData(sheets, &rec, nullptr);
        const int channels = doc->Device(0) ? doc->Device(0)->GetAmpNum() : 0;
        static const platform::COLORREF kColours[] = {0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF80FF, 0x0080FF, 0xFFFFFF};
        MeasureSlot* slot = doc->Slot(0);
        for (int c = 0; c < channels; ++c) {
            if (slot && size_t(c) < slot->channelDisp.size())
                slot->channelDisp[size_t(c)].color = kColours[size_t(c) % std::size(kColours)];
            CTreeRecord ch;
            ch.SetKind(TreeKind::kYtChannel);
            ch.SetCheck(kTreeChecked);
            ch.SetName("CH" + std::to_string(c + 1));
            ch.SetI32(SheetChannelField::kDevice, 0);
            ch.SetI32(SheetChannelField::kChannel, c);
            ch.SetI32(SheetChannelField::kScaleMode, 1);
            ch.SetI32(SheetChannelField::kScaleTexts, 1);
            new CTreeData(yt, &ch, nullptr);
        }
    }
    // Sizes the main window so that the view's client is w x h.
    bool SizeView(int w, int h)
    {
        QWidget* outer = main.Widget();
        outer->show();
        CMeasureDispView* view = frame->View();
        for (int i = 0; i < 6 && view->Client()->size() != QSize(w, h); ++i) {
            const QSize client = view->Client()->size();
            outer->resize(outer->size() + QSize(w - client.width(), h - client.height()));
            QApplication::processEvents();
        }
        return view->Client()->size() == QSize(w, h);
    }
    // One paint of the view onto target, as its window's paint does.
    void Paint(platform::Bitmap& target)
    {
        platform::DrawContext dc(target);
        frame->View()->OnDraw(dc);
    }

    BenchHost host;
    platform::MdiFrame main;
    std::unique_ptr<platform::DocTemplate> tmpl;
    CMeasureDoc* doc = nullptr;
    CMeasureFrame* frame = nullptr;
};

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace acqbench
