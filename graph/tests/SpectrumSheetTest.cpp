// A spectrum sheet of a real recording drawn as a view draws it: a
// measurement file of sines in noise opened by the device framework,
// analysed, and drawn by the display object into a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GraphTestSupport.h"
#include "analysis/AnalysisDevice.h"
#include "framework/DevGeneric.h"
#include "framework/MeasureFile.h"
#include "framework/tests/SmfBuilder.h"
#include "framework/tests/TempIni.h"
#include "graph/DisplayChannel.h"
#include "graph/DisplayDevice.h"
#include "graph/DrawInfo.h"
#include "platform/core/MessageTarget.h"

using platform::Rect;

namespace {

constexpr int kLines = 20000;
constexpr uint32_t kPeriodMicroseconds = 100; // 10 kHz
constexpr double kVoltsPerCount = 0.001;

// Channel 1: 1 kHz at 2 V and 2.5 kHz at 0.5 V; channel 2: 440 Hz at 1 V;
// both over noise of about 0.1 V.
double Signal(int ch, int line)
{
    const double t = line * kPeriodMicroseconds * 1e-6;
    const double n = std::sin(line * 78.233 + ch * 3.1) * 43758.5453;
    const double noise = 0.2 * (n - std::floor(n) - 0.5);
    if (ch == 1)
        return 2.0 * std::sin(2 * M_PI * 1000 * t) + 0.5 * std::sin(2 * M_PI * 2500 * t) + noise;
    return std::sin(2 * M_PI * 440 * t) + noise;
}

std::vector<uint8_t> Samples()
{
    std::vector<uint8_t> out;
    for (int l = 0; l < kLines; ++l)
        for (int ch = 1; ch <= 2; ++ch) {
            uint8_t b[2];
            platform::PutI16LE(b, int16_t(std::lround(Signal(ch, l) / kVoltsPerCount)));
            out.insert(out.end(), b, b + 2);
        }
    return out;
}

CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

ANA_CHANNEL_INF SpectrumOf(int ch, platform::COLORREF colour)
{
    ANA_CHANNEL_INF inf;
    inf.SetType(ANA_LINEAR_SPECTRUM);
    inf.SetWindow(WINDOW_HANNING);
    inf.SetDeviceIndex(0);
    inf.SetChannel(ch);
    inf.SetColour(colour);
    return inf;
}

platform::Font FontOf(int height, int weight = platform::FW_NORMAL)
{
    platform::Font f;
    f.height = height;
    f.weight = weight;
    return f;
}

} // namespace

// The recording written, opened, analysed at sample 1000 and shown on a
// display with two channels and its cursor read-outs on.
class SpectrumSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMeasureFile::SetDeviceFactory(&MakeGeneric);
        smftest::DeviceSpec device;
        device.period = kPeriodMicroseconds;
        device.channels = {smftest::ChannelSpec{5, 1, kVoltsPerCount, 0.0, "V", 3},
                           smftest::ChannelSpec{5, 1, kVoltsPerCount, 0.0, "V", 3}};
        device.data = Samples();
        device.samples = kLines;
        smftest::FileSpec file;
        file.period = int32_t(kPeriodMicroseconds);
        file.devices = {device};
        const std::string path = (ini.Dir() / "sines.smf").string();
        smftest::WriteBytes(path, smftest::BuildSmf(file));
        CMeasureFile measure;
        ASSERT_EQ(measure.Open(path.c_str(), devices, 8, 0, 0, nullptr, 0), 1) << measure.GetErrorText();
        ASSERT_NE(devices[0], nullptr);

        ANA_INF inf = ANA_INF::MakeDefault();
        inf.SetFrameSize(4096);
        inf.SetAverageCount(3);
        inf.SetFrameStep(50);
        inf.SetPositionMode(2);
        analysis->Init(&owner, platform::WM_USER + 103, &inf, CAnalysisDevice::kOnLineRecorded);
        analysis->AddDevice(devices[0]);
        ANA_CHANNEL_INF first = SpectrumOf(1, kFirstColour);
        ANA_CHANNEL_INF second = SpectrumOf(2, kSecondColour);
        analysis->AddChannel(&first);
        analysis->AddChannel(&second);
        ASSERT_EQ(analysis->DoProcess(1000), 0);
        ASSERT_EQ(analysis->GetWaveData(1)->GetAvailable(), 1);

        display->Init(&owner, platform::WM_USER + 104, nullptr, analysis.get(), 1);
        display->AddChannel();
        display->AddChannel();
        display->SetChannelsInfoEdesEx(1, 2, "Analysis:AS2:");
        display->GetInfo2()->SetReadoutOn(1);
        display->GetInfo2()->SetCursorFlags(0x1F | (1 << 6)); // positions, max, min, F and Y variables, arrows

        draw.SetDC(&surface.dc);
        draw.SetSheetRect(platform::Rect{0, 0, 1000, 700});
        draw.SetLargeFont(&large);
        draw.SetMediumFont(&medium);
        draw.SetSmallFont(&small);
        draw.SetBackColor(0);
        draw.SetLabelFontColor(0xFFFFFF);
        draw.SetFrameLineColor(0x808080);
        draw.SetTitleBarBackColor(0x404040);
        draw.SetTitleBarFontColor(0xC0C0C0);
        draw.SetTitleBarHeight(20);
        draw.SetTitleBarVisible(1);
        draw.SetFrameLineVisible(1);
        draw.SetBorderLineSize(1);
        draw.SetLineThickness(1);
        draw.SetCursorColor(platform::RGB(255, 255, 255));
        draw.SetCursorStyleColor1(platform::RGB(255, 96, 96));
        draw.SetCursorStyleColor2(platform::RGB(96, 255, 96));
        draw.SetDrawTitleInfo(1);
    }
    void TearDown() override
    {
        display.reset();
        analysis.reset();
        for (CDevice* d : devices)
            if (d)
                d->Destroy();
        CMeasureFile::SetDeviceFactory(nullptr);
    }
    // The frequencies of the peak markers drawn, in order.
    std::vector<double> Peaks() const
    {
        std::vector<double> peaks;
        for (const graphtest::Text& t : surface.recorder.texts)
            if (const size_t at = t.text.find("Hz; "); at != std::string::npos)
                peaks.push_back(std::stod(t.text.substr(0, at)));
        return peaks;
    }
    int PixelsOf(platform::COLORREF colour) const
    {
        int n = 0;
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 1000; ++x)
                n += surface.bitmap.GetPixel(x, y) == colour ? 1 : 0;
        return n;
    }

    static constexpr platform::COLORREF kFirstColour = platform::RGB(255, 220, 0);
    static constexpr platform::COLORREF kSecondColour = platform::RGB(0, 220, 255);
    TempIni ini;
    CDevice* devices[8] = {};
    platform::QueueTarget owner;
    std::unique_ptr<CAnalysisDevice> analysis = std::make_unique<CAnalysisDevice>();
    std::unique_ptr<CDisplayDevice> display = std::make_unique<CDisplayDevice>();
    graphtest::Surface surface{1000, 700};
    platform::Font large = FontOf(18, platform::FW_BOLD), medium = FontOf(13), small = FontOf(11);
    CDrawInfo draw;
};

TEST_F(SpectrumSheet, OneBandPerChannel)
{
    display->GetChannelInfo(2)->SetYMode(4); // the second graph on a logarithmic level axis
    display->OnDraw(&draw);
    surface.Shot("spectrum-sheet");

    // The peaks where the signals put them, one line of the spectrum wide
    // (10 kHz / 4096 = 2.44 Hz).
    const std::vector<double> peaks = Peaks();
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0], 1000.0, 2.5);
    EXPECT_NEAR(peaks[1], 440.0, 2.5);
    for (const char* text : {"C1 ", "C2 ", "Max ", "Min-", "data length / total data size : 4096 / 4096"})
        EXPECT_NE(surface.recorder.Find(text), nullptr) << text;
    EXPECT_GT(PixelsOf(kFirstColour), 500);
    EXPECT_GT(PixelsOf(kSecondColour), 500);
}

TEST_F(SpectrumSheet, ChannelsLaidOverOneAnother)
{
    display->GetInfo2()->SetCascade(1);
    display->OnDraw(&draw);
    surface.Shot("spectrum-sheet-cascade");
    // Both spectra in one plot; their texts in rows of their own.
    EXPECT_EQ(Peaks().size(), 2u);
    Rect first, second;
    display->GetChannelRect(1, first);
    display->GetChannelRect(2, second);
    EXPECT_EQ(first, second);
    const graphtest::Text* a = surface.recorder.Find("Analysis:AS1:");
    const graphtest::Text* b = surface.recorder.Find("Analysis:AS2:");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->box.top, a->box.bottom);
    EXPECT_GT(PixelsOf(kFirstColour), 500);
    EXPECT_GT(PixelsOf(kSecondColour), 500);
}

// The texts beside a spectrum stand clear of what is drawn around them: no
// line (a plot's frame, the grid) runs through a channel's label, and no peak
// marker covers a digit of its peak's text, whether the graphs have a band
// each or lie over one another.
TEST_F(SpectrumSheet, NoLineRunsThroughALabelAndNoMarkerThroughAPeakText)
{
    for (const int cascade : {0, 1}) {
        SCOPED_TRACE(cascade ? "laid over one another" : "a band each");
        display->GetInfo2()->SetCascade(cascade);
        surface.recorder.Clear();
        display->OnDraw(&draw);
        surface.Shot(cascade ? "spectrum-labels-cascade" : "spectrum-labels");
        std::vector<const graphtest::Text*> labels, peaks;
        for (const graphtest::Text& t : surface.recorder.texts) {
            if (t.text.rfind("Analysis:AS", 0) == 0 || t.text.find("[V]") != std::string::npos)
                labels.push_back(&t);
            if (t.text.find("Hz; ") != std::string::npos)
                peaks.push_back(&t);
        }
        ASSERT_EQ(labels.size(), 4u) << "the names and units of both channels";
        ASSERT_EQ(peaks.size(), 2u);
        // A stroke's extent (its end excluded) against a text's box.
        auto through = [](const graphtest::Line& l, const Rect& box) {
            const int x0 = std::min(l.from.x, l.to.x), x1 = std::max(l.from.x, l.to.x);
            const int y0 = std::min(l.from.y, l.to.y), y1 = std::max(l.from.y, l.to.y);
            return x0 < box.right && x1 >= box.left && y0 < box.bottom && y1 >= box.top;
        };
        for (const graphtest::Text* t : labels)
            for (const graphtest::Line& l : surface.recorder.lines)
                EXPECT_FALSE(through(l, t->box))
                    << t->text << " crossed from " << l.from.x << "," << l.from.y << " to " << l.to.x << "," << l.to.y;
        int markers = 0;
        for (const auto& [bounds, colour] : surface.recorder.fills) {
            if ((colour != kFirstColour && colour != kSecondColour) || bounds.Width() > 8 || bounds.Height() > 8)
                continue;
            ++markers;
            for (const graphtest::Text* t : peaks)
                EXPECT_TRUE(bounds.Intersected(t->box).IsEmpty()) << t->text;
        }
        EXPECT_EQ(markers, 2) << "one peak marker a channel";
    }
}
