/*
 * Computes the averaged spectrum of one analysis channel and formats the header of its CSV output.
 * A run cuts the input into overlapping frames, weights and transforms each one, converts the bins
 * to the chosen spectrum type and puts their mean into the wave that the channel owns. The figures
 * describing a run are cleared at its start and filled as far as it gets, while the wave is
 * rewritten only once all frames have succeeded. A run that fails marks the wave as not available,
 * so readers have to check that flag before they use its points. The CSV part reads the settings
 * back through the owning device.
 */
#include "AnalysisSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "analysis/AnalysisChannelSetDlg.h"
#include "analysis/AnalysisDevice.h"
#include "analysis/AnalysisStrings.h"
#include "analysis/Fft.h"
#include "analysis/SpectrumInput.h"
#include "analysis/Wave.h"
#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/Texts.h"
#include "platform/core/File.h"

namespace {

// Formats in two passes, the first only measuring the length, so no text is cut off. The arguments
// go through C varargs: a std::string has to be passed as c_str(). An empty result and a
// formatting error both give an empty string.
std::string Format(const char* format, auto... args)
{
    int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0)
        return {};
    std::string text(size_t(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(size_t(n));
    return text;
}

// 1000 gives 1024, while 1024 stays 1024. Doubling an int would overflow for very large values, so
// DoProcess checks the frame size against kMaxFftSize before it calls this.
int SmallestPowerOfTwoNotBelow(int a)
{
    int l = 1;
    while (l < a)
        l *= 2;
    return l;
}

// The name of a debug file: "_.csv" in the given name replaced by suffix.
std::string DebugFileName(const std::string& name, const std::string& suffix)
{
    // "run_.csv" with the suffix "_Out_CH_2_Data.csv" becomes "run_Out_CH_2_Data.csv". A name
    // without "_.csv" gets the suffix appended, so the files of one run still differ from each
    // other.
    std::string out = name;
    size_t at = out.find("_.csv");
    if (at != std::string::npos)
        out.replace(at, 5, suffix);
    else
        out += suffix;
    return out;
}

} // namespace

// The wave exists from the start, so GetWaveData has one to return before the first run.
CAnalysisSpectrum::CAnalysisSpectrum() : m_wave(std::make_unique<CWave>(1)) {}

CAnalysisSpectrum::~CAnalysisSpectrum() = default;

void CAnalysisSpectrum::SetDefaultValue(ANA_CHANNEL_INF& inf) const { inf.Repair(); }

// Repairs the caller's inf in place and then copies it, so both hold the same settings afterwards;
// later edits have to go through GetChannelInfo.
void CAnalysisSpectrum::Init(CAnalysisDevice* device, ANA_CHANNEL_INF& inf)
{
    m_device = device;
    SetDefaultValue(inf);
    m_inf = inf;
}

// Uses are counted, not flagged: a channel taken twice stays in use until it has been released
// twice. Surplus releases stop at 0 and cannot cancel a later use.
void CAnalysisSpectrum::SetOnChannel() { ++m_useCount; }
void CAnalysisSpectrum::DisuseChannel() { m_useCount = std::max(0, m_useCount - 1); }
void CAnalysisSpectrum::ResetOnChannel() { m_useCount = 0; }
int CAnalysisSpectrum::IsUsed() const { return m_useCount > 0 ? 1 : 0; }
ANA_CHANNEL_INF* CAnalysisSpectrum::GetChannelInfo() { return &m_inf; }
int CAnalysisSpectrum::GetDeviceNumber1() const { return m_inf.GetDeviceIndex(); }
int CAnalysisSpectrum::GetChannelNumber1() const { return m_inf.GetChannel(); }
int CAnalysisSpectrum::SetItemData(unsigned long data)
{
    m_itemData = data;
    return 0;
}
unsigned long CAnalysisSpectrum::GetItemData() const { return m_itemData; }

int CAnalysisSpectrum::ShowSetting(platform::MessageTarget* parent, uint32_t message, platform::MessageTarget* window)
{
    // The range test relies on the four types having consecutive values, 1 to 4. Other types open
    // no dialog, yet the result is 1 as well.
    const int32_t type = m_inf.GetType();
    if (type < ANA_AUTO_POWER_SPECTRUM || type > ANA_POWER_SPECTRUM_DENSITY)
        return 1;
    // The channel dialog runs modally: once it has closed the shown flag
    // goes, or the channel could never be shown again.
    m_settingShown = 1;
    CAnalysisChannelSetDlg dialog(this, parent, message, window);
    dialog.DoModal();
    m_settingShown = 0;
    return 1;
}

// Clears only the flag; a dialog that is still open stays open until the user ends its modal loop.
int CAnalysisSpectrum::HideSetting()
{
    m_settingShown = 0;
    return 1;
}

int CAnalysisSpectrum::GetSettingSize(CSize&) { return 0; }
int CAnalysisSpectrum::IsSettingShow() const { return m_settingShown; }

void CAnalysisSpectrum::DoCallBackFunc(uint32_t code, intptr_t data)
{
    if (m_callBack)
        m_callBack(0, code, data, m_callBackUser);
}

void CAnalysisSpectrum::SetCallBackFunc(CallBack callBack, void* user)
{
    m_callBack = callBack;
    m_callBackUser = user;
}

// The value -1 stands for "not known from the last run". DoProcess calls this first, so a run that
// ends early cannot leave the figures of an older one behind.
void CAnalysisSpectrum::SetAnalysisDataClear()
{
    m_dataSize = m_totalSize = m_overlap = m_averageCount = m_frameSize = -1;
}

// The front record is a copy of the settings with which the last successful result was computed;
// m_inf may have been edited since then.
ANA_CHANNEL_INF* CAnalysisSpectrum::GetFrontChannelInfo() { return &m_frontInf; }

void CAnalysisSpectrum::SetFrontChannelInfo(const ANA_CHANNEL_INF* inf)
{
    if (inf)
        m_frontInf = *inf;
}

// Number and comment are set at each call, so an edited comment appears without a new run. The
// channel keeps ownership of the wave.
CWave* CAnalysisSpectrum::GetWaveData()
{
    m_wave->SetChannelNumber(m_analysisChannel);
    m_wave->SetComment(m_inf.GetComment());
    return m_wave.get();
}

void CAnalysisSpectrum::GetFuncTitle(std::string& title) const
{
    switch (m_inf.GetType()) {
    case ANA_AUTO_POWER_SPECTRUM: title = LoadAnalysisString(IDS_POWER_SPECTRUM); break;
    case ANA_LINEAR_SPECTRUM: title = LoadAnalysisString(IDS_LINEAR_SPECTRUM); break;
    case ANA_RMS_SPECTRUM: title = LoadAnalysisString(IDS_RMS_SPECTRUM); break;
    case ANA_POWER_SPECTRUM_DENSITY: title = LoadAnalysisString(IDS_POWER_SPECTRUM_DENSITY); break;
    // An unknown type empties the string, or the caller would keep the title it passed in.
    default: title.clear(); break;
    }
}

void CAnalysisSpectrum::GetComment(std::string& comment) const { comment = m_inf.GetComment(); }

const char* CAnalysisSpectrum::GetFftTypeName(int type)
{
    switch (type) {
    case ANA_AUTO_POWER_SPECTRUM: return "AutoPowerSpectrum";
    case ANA_LINEAR_SPECTRUM: return "LinearSpectrum";
    case ANA_RMS_SPECTRUM: return "RMSSpectrum";
    case ANA_POWER_SPECTRUM_DENSITY: return "PowerSpectrumDensity";
    default: return "";
    }
}

// The stored CSV files carry this spelling; it stays as it is.
const char* CAnalysisSpectrum::GetWindowTypeName(int window)
{
    switch (window) {
    case WINDOW_RECTANGULAR: return "Recrangular";
    case WINDOW_HANNING: return "Hanning";
    case WINDOW_HAMMING: return "Hamming";
    default: return "";
    }
}

// Leaves the points of the last run in the wave and only withdraws their availability. The 1 is
// what DoProcess returns for "no result".
int CAnalysisSpectrum::EndWithoutResult()
{
    m_wave->SetAvailable(0);
    return 1;
}

// Wraps the wave as a spectrum input for the overload below. The figures are cleared here only for
// a null wave, since the other path clears them itself. The second wave is not used.
int CAnalysisSpectrum::DoProcess(CWave* in, CWave*, int dataSize, int average, double step, const char* debugCsv)
{
    if (!in) {
        SetAnalysisDataClear();
        return EndWithoutResult();
    }
    CWaveSpectrumInput input(*in);
    return DoProcess(&input, dataSize, average, step, debugCsv);
}

// Here a is the frame size in samples, b the number of averages on top of the first frame, and
// step the advance between frames as a fraction of a frame. Returns 0 with a new spectrum in
// m_wave, otherwise 1.
int CAnalysisSpectrum::DoProcess(CSpectrumInput* in, int a, int b, double step, const char* debugCsv)
{
    SetAnalysisDataClear();
    if (!in)
        return EndWithoutResult();
    SetAnalysisDataSize(a);
    const int positionMode = m_device ? m_device->GetAnalysisPosstionIndex() : 0;
    // The offset of the position within the frame: the middle, a whole frame or nothing. It enters
    // the reported total size only, not the choice of samples.
    const int m = positionMode == 1 ? a / 2 : positionMode == 2 ? a : 0;
    // This is the advance in percent, so 75 means that neighbouring frames share 25%. Rounding
    // matters because a product can land just below the whole number: 0.29 * 100 would truncate to
    // 28.
    const int overlap = int(std::lround(step * 100));
    // Frames the transform cannot take, steps that would not advance or run
    // backwards, and inputs without a usable frequency give no result.
    const double fs = in->GetSamplingFrequency();
    // The ranges are written as negated tests so that a NaN, for which every comparison is false,
    // is refused too.
    if (a < ANA_INF::kMinFrame || a > kMaxFftSize || !(step > 0.0 && step <= 1.0) || b < 0 ||
        !(fs > 0.0 && std::isfinite(fs)))
        return EndWithoutResult();

    // Less than one frame of input gives no spectrum, but the samples that are there are reported
    // as the frame size. An empty input leaves the figures at -1.
    const int64_t c = in->GetLength();
    if (c < a) {
        if (c > 0) {
            SetAnalysisFrameSize(int(c));
            SetAnalysisOverlap(overlap);
            SetAnalysisAverageCount(0);
        }
        return EndWithoutResult();
    }
    // The device reads a + (int)(step x a x b) samples: the same truncation
    // here, so that the input read for b averages is enough for b.
    if (c < a + int64_t(b * step * a))
        b = int((double(c) - a) / (step * a));

    const int L = SmallestPowerOfTwoNotBelow(a);
    SetAnalysisFrameSize(L);
    // The product is formed in double and limited before the cast, as large frames with many
    // averages would not fit an int. L = 1024, step 0.5, b = 4 and m = 512 give 2560.
    SetAnalysisTotalSize(int(std::min<double>(L * step * b + m, INT32_MAX)));
    SetAnalysisOverlap(overlap);
    SetAnalysisAverageCount(b);

    const int type = m_inf.GetType();
    const int window = m_inf.GetWindow();
    // A cutoff above half the sampling frequency would drop every bin, so it is ignored as a
    // whole.
    const bool cutoff = m_inf.GetDcCutoff() == 1 && m_inf.GetDcCutoffFrequency() <= fs / 2;
    const double cutoffFrequency = m_inf.GetDcCutoffFrequency();
    const double binWidth = fs / L;
    const std::string debugName = debugCsv ? debugCsv : "";

    // Weights of 1 stay in place for the rectangular window and for an unknown window value.
    std::vector<double> weight(size_t(L), 1.0);
    if (window == WINDOW_HANNING || window == WINDOW_HAMMING)
        for (int i = 0; i < L; ++i)
            weight[size_t(i)] = window == WINDOW_HANNING ? HanningWeight(i, L) : HammingWeight(i, L);

    // Frames are added into one running sum as they are made, so that memory
    // stays at a few frames whatever the average count.
    std::vector<double> sum(static_cast<size_t>(L), 0.0), re(static_cast<size_t>(L)), im(static_cast<size_t>(L)),
        power(static_cast<size_t>(L));
    // A frame of 1000 samples in 1024 points gets 12 zeros on each side. With an odd difference
    // the extra zero is at the end: 65535 in 65536 has a pad of 0 and one zero after the data.
    const int pad = (L - a) / 2;
    // The bound is inclusive: b averages mean b + 1 frames, and b = 0 still computes one.
    for (int i = 0; i <= b; ++i) {
        // A frame holds a samples centred in L points between zeros; points
        // the input does not have (the frame start advances by step x L,
        // the input by step x a) stay zero: nothing is read past its end.
        const int64_t first = int64_t(step * i * L) + pad;
        const int count = int(std::clamp<int64_t>(c - first, 0, a));
        // Both buffers are reused and the previous frame's weighting or transform has overwritten
        // them; stale values would leak into the padding and the imaginary part.
        std::fill(re.begin(), re.end(), 0.0);
        std::fill(im.begin(), im.end(), 0.0);
        // A failed read ends the run before m_wave is touched, so the partial sum is discarded
        // with the local buffers.
        if (count > 0 && !in->Fetch(first, count, re.data() + pad))
            return EndWithoutResult();
        // Written before the weighting, so the file shows the samples as read, with their zero
        // padding. Each frame gets a file of its own, numbered from 1.
        if (!debugName.empty()) {
            CWave frame(L);
            frame.SetSamplingFrequency(fs);
            frame.SetDeviceNumber(in->GetDeviceNumber());
            frame.SetChannelNumber(in->GetChannelNumber());
            for (int k = 0; k < L; ++k)
                frame.SetYReal(k, re[size_t(k)]);
            OutputDebugFile(DebugFileName(debugName, Format("_In_CH_%dDataAv_%d.csv", m_analysisChannel, i + 1)),
                            frame, i + 1);
        }
        for (int k = 0; k < L; ++k)
            re[size_t(k)] *= weight[size_t(k)];
        // The input is real: its transform through one of half the size.
        if (L >= 4) {
            RealFFTPower(L, re.data(), power.data());
        } else {
            FFT(L, re.data(), im.data());
            for (int k = 0; k < L; ++k)
                power[size_t(k)] = re[size_t(k)] * re[size_t(k)] + im[size_t(k)] * im[size_t(k)];
        }
        for (int k = 0; k < L; ++k) {
            // With bins 50 Hz wide and a cutoff of 120 Hz, bins 0, 1 and 2 are skipped along with
            // their mirror images L - 1 and L - 2. Skipped bins keep a sum of 0, and a bin exactly
            // at the cutoff is kept.
            if (cutoff) {
                // Bins above the middle are the negative frequencies.
                const int bin = k <= L / 2 ? k : L - k;
                if (bin * binWidth < cutoffFrequency)
                    continue;
            }
            double p = power[size_t(k)];
            if (k != 0)
                p *= 4.0; // every bin but the DC doubled before squaring
            double value = p;
            // For a bin with a squared magnitude of 0.25, p is 1.0 here: the power spectrum takes
            // 1.0, the linear one 1.0, the RMS one about 0.707, and the density 0.02 with bins 50
            // Hz wide.
            switch (type) {
            case ANA_LINEAR_SPECTRUM: value = std::sqrt(p); break;
            case ANA_RMS_SPECTRUM: value = std::sqrt(p) / std::sqrt(2.0); break;
            case ANA_POWER_SPECTRUM_DENSITY: value = p / binWidth; break;
            default: break;
            }
            // The converted values are averaged, not the powers: frames with p of 1 and 9 give a
            // linear result of (1 + 3) / 2 = 2, not the root of the mean power, about 2.24.
            sum[size_t(k)] += value;
        }
    }

    CWave& out = *m_wave;
    // From here on the previous result is gone. The wave is set to L points before they are
    // filled, and SetMaxMin has to follow the filling because it works on the new points.
    out.Reset(L);
    out.SetDataType(DATA_TYPE_REAL);
    out.SetDataKindX(DATA_KIND_FREQUENCY);
    out.SetSamplingFrequency(fs);
    // Truncated to a whole number of points: L = 1024 gives 400.
    out.SetComplexDataSize(int(L / 2.56));
    const double frames = b + 1;
    for (int k = 0; k < L; ++k)
        out.SetYReal(k, sum[size_t(k)] / frames);
    // The spectrum is only as available as its input, so a run that returns 0 can still leave the
    // wave marked as not available.
    out.SetAvailable(in->GetAvailable());
    out.SetDeviceNumber(in->GetDeviceNumber());
    out.SetUnit(in->GetUnit());
    out.SetMaxMin();
    out.SetChannelNumber(m_analysisChannel);
    if (!debugName.empty())
        OutputDebugFile(DebugFileName(debugName, Format("_Out_CH_%d_Data.csv", m_analysisChannel)), out, b);
    // Reached only by a successful run, which keeps the front record in step with the points in
    // the wave.
    SetFrontChannelInfo(&m_inf);
    return 0;
}

// Either pointer may be null when the caller wants just one coordinate. The index is passed on
// unchecked, so the caller has to keep it within the wave.
int CAnalysisSpectrum::GetCsvFileIsWaveData(int i, double* x, double* y)
{
    if (!m_wave)
        return 1;
    if (x)
        *x = m_wave->GetX(i);
    if (y)
        *y = m_wave->GetYReal(i);
    return 0;
}

// Channels 1 and 3 with a comma give "X axis,AS1:,AS3:". The three header rows have to produce the
// same number of columns as the data rows below them.
std::string CAnalysisSpectrum::GetDataHeader1Row(const char* s, int count, const int* channels) const
{
    std::string row = "X axis";
    for (int i = 0; i < count; ++i)
        row += Format("%sAS%d:", s, channels[i]);
    return row + "\n";
}

std::string CAnalysisSpectrum::GetDataHeader2Row(const char* s, int count, const int*) const
{
    std::string row = "Frequency";
    for (int i = 0; i < count; ++i)
        row += Format("%sLin-Amp", s);
    return row + "\n";
}

std::string CAnalysisSpectrum::GetDataHeader3Row(const char* s, int count, const int* channels, int xMode) const
{
    std::string row = xMode == 1 ? "Hz" : "Point";
    for (int i = 0; i < count; ++i) {
        // The separator is written even when the channel has no wave; without it the units of the
        // following channels would move one column to the left.
        CWave* wave = m_device ? m_device->GetWaveData(channels[i]) : nullptr;
        row += s;
        if (wave)
            row += wave->GetUnit();
    }
    return row + "\n";
}

// Appends to out without clearing it: first the facts of the recording and the run, then a block
// per channel, and last the three column header rows. A null channel list counts as no channels,
// which keeps the loops here and in the row builders from reading it.
int CAnalysisSpectrum::WriteCsvFileIsHeder(std::string& out, const char* title, const char* separator, int count,
                                           const int* channels, int deviceIndex, CWave* wave, int xMode, int)
{
    const char* s = separator ? separator : ",";
    if (!channels)
        count = 0;
    out += Format("FileName%s%s\n", s, title ? title : "");
    // An index outside the device list falls back to this channel's own device, with a negative
    // index taken as 0. If that fails too, a default start time is printed.
    CDevice* device = m_device ? m_device->GetDevicePtr(deviceIndex) : nullptr;
    if (!device && m_device)
        device = m_device->GetDevicePtr(std::max(0, m_inf.GetDeviceIndex()));
    DEVICE_TIME start = device ? device->GetRecStartTime() : DEVICE_TIME{};
    out += Format("Date%s%d/%d/%d\n", s, start.year, start.month, start.day);
    out += Format("Time%s%d:%d:%d\n", s, start.hour, start.minute, start.second);
    const double frequency = wave ? wave->GetSamplingFrequency() : 0.0;
    if (xMode == 1)
        out += Format("Fmax%s%s%s\n", s, DoubleToStr(wave ? wave->GetMaxValueX() : 0.0, "%f").c_str(), "Hz");
    else
        out += Format("Fmax%s%d%s\n", s, wave ? wave->GetViewDataSize() : 0, "Point");
    // The interval in microseconds, rounded: truncating 1 / (f x 1e-6)
    // loses a microsecond whenever the division lands just below it.
    const long long interval = frequency > 0.0 ? std::llround(1.0 / (frequency * 1e-6)) : 0;
    // A sampling frequency of 100000 Hz prints 10us; without a wave or a frequency the interval is
    // 0.
    out += Format("Sampling%s%lld%s\n", s, interval, "us");
    out += Format("FFT data length%s%d\n", s, wave ? wave->GetRawDataSize() : 0);
    out += Format("Average count%s%d\n", s, m_device ? m_device->GetAvCountAnalysisInfo() : 0);
    // The device reports the advance, so its complement is printed: 75 becomes "25%". Without a
    // device the fallback of 100 gives 0%.
    out += Format("Overlap%s%d%%\n", s, 100 - (m_device ? m_device->GetOverLapAnalysisInfo() : 100));
    // The first channel that does not exist ends the blocks, while the header rows below still get
    // a column for each listed number.
    for (int i = 0; i < count && m_device; ++i) {
        CAnalysisSpectrum* channel = m_device->GetChannel(channels[i]);
        if (!channel)
            break;
        const ANA_CHANNEL_INF& inf = *channel->GetChannelInfo();
        const int deviceNo = std::max(0, inf.GetDeviceIndex());
        CDevice* dev = m_device->GetDevicePtr(deviceNo);
        // A missing device or amplifier leaves its texts empty, but the line keeps its separators
        // and parentheses, so the layout does not change.
        CAmp* amp = dev ? dev->GetAmpPtr(inf.GetChannel()) : nullptr;
        const std::string typeText = dev && amp ? dev->GetAmpTypeStr(amp->GetAmpType()) : std::string();
        const std::string info = amp ? amp->GetAmpInfoStr() : std::string();
        out += "\n";
        out += Format("%s%d%s\n", "AS", channels[i], ":");
        out += Format("%s%s%s%s(%s)%s%s%s\n", m_device->GetDeviceListName(deviceNo).c_str(), s,
                      m_device->GetChannelListName(inf.GetChannel()).c_str(), s, typeText.c_str(), s, info.c_str(), s);
        out += Format("Function type%s%s\n", s, GetFftTypeName(inf.GetType()));
        out += Format("Window type%s%s\n", s, GetWindowTypeName(inf.GetWindow()));
    }
    out += "\n";
    out += GetDataHeader1Row(s, count, channels);
    out += GetDataHeader2Row(s, count, channels);
    out += GetDataHeader3Row(s, count, channels, xMode);
    return 0;
}

// The meaning of n depends on the caller: the frame's number for an input file, the number of
// averages for the result. Channel, type and window come from the settings, the rest from the
// wave. DoProcess does not look at the returned value, so a debug file that cannot be written does
// not stop the analysis.
bool CAnalysisSpectrum::OutputDebugFile(const std::string& name, const CWave& wave, int n) const
{
    std::string text;
    text += Format("DeviceNumber,%d\n", wave.GetDeviceNumber());
    text += Format("ChannelNumber,%ld\n", long(m_inf.GetChannel()));
    text += Format("SpectrumType,%d,(Ex: AutoPowerSpectrum=1 LinearSpectrum=2 RMSSpectrum=3 PowerSpectrumDensity=4)\n",
                   m_inf.GetType());
    text += Format("WindowType,%d,(Ex: Recrangular=1 Hanning=2 Hamming=3)\n", m_inf.GetWindow());
    text += Format("AnalysisChannel,%d\n", wave.GetChannelNumber());
    text += Format("AverageCount,%d\n", n);
    text += Format("Data num,%d\n", wave.GetRawDataSize());
    const bool complex = wave.GetDataType() == DATA_TYPE_COMPLEX || wave.GetDataType() == DATA_TYPE_XCOMPLEX;
    if (complex) {
        text += "Point,YReal,YImaginary\n";
        // Complex waves are listed up to the smaller of the view size and the raw size, so the
        // index stays inside the stored points.
        for (int i = 0; i < std::min(wave.GetViewDataSize(), wave.GetRawDataSize()); ++i)
            text += Format("%d,", i) + DoubleToStr(wave.GetYReal(i), "%f") + "," +
                    DoubleToStr(wave.GetYImaginary(i), "%f") + "\n";
    } else {
        text += "Point,YReal\n";
        for (int i = 0; i < wave.GetRawDataSize(); ++i)
            text += Format("%d,", i) + DoubleToStr(wave.GetYReal(i), "%f") + "\n";
    }
    return platform::WriteFileAtomic(name, text);
}

// Writes just the points, without the block of settings that OutputDebugFile puts in front; real
// waves get their x value as an additional column.
bool CAnalysisSpectrum::OutputDebugFile222(const std::string& name, const CWave& wave)
{
    std::string text;
    const bool complex = wave.GetDataType() == DATA_TYPE_COMPLEX || wave.GetDataType() == DATA_TYPE_XCOMPLEX;
    if (complex) {
        text += "Point,YReal,YImaginary\n";
        for (int i = 0; i < wave.GetRawDataSize(); ++i)
            text += Format("%d,", i) + DoubleToStr(wave.GetYReal(i), "%f") + "," +
                    DoubleToStr(wave.GetYImaginary(i), "%f") + "\n";
    } else {
        text += "Point,Frequency,YReal\n";
        for (int i = 0; i < wave.GetRawDataSize(); ++i)
            text += Format("%d,", i) + DoubleToStr(wave.GetX(i), "%f") + "," + DoubleToStr(wave.GetYReal(i), "%f") +
                    "\n";
    }
    // The text is complete in memory before the single write, and its success is the result.
    return platform::WriteFileAtomic(name, text);
}
