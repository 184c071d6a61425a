/*
 * Turns a position in the devices' samples into one spectrum per analysis channel, and writes
 * those spectra out as delimited text. Init stores the analysis record and drops the attached
 * devices, so devices are added after it; channels are numbered from 1 and devices from 0.
 * DoProcess works out which samples are needed, GetData opens them as inputs per device channel,
 * and the matching input goes to each CAnalysisSpectrum, whose CWave the getters and the CSV
 * writer then read. Settings dialogs and channels report back through static callbacks, which pass
 * notices on to the owner. Start point, read size and cursor are kept once for the whole run, not
 * per channel.
 */
#include "AnalysisDevice.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/AnalysisSetDlg.h"
#include "analysis/AnalysisSpectrum.h"
#include "analysis/AnalysisStrings.h"
#include "analysis/SpectrumInput.h"
#include "analysis/Wave.h"
#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/DeviceCommon.h"
#include "framework/DeviceData.h"
#include "framework/Texts.h"
#include "platform/core/File.h"
#include "platform/core/MessageTarget.h"

namespace {

// Lines read ahead when a run starts: enough to learn that the device
// delivers, without a buffer the size of a long average.
constexpr int kReadProbeLines = 65536;

// Runs the formatting twice: the first pass writes nothing and returns the length, the second
// fills a buffer of that size. Nothing checks the arguments against the format, so the types must
// match it exactly. An empty or failed result gives an empty string.
std::string Format(const char* format, auto... args)
{
    int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0)
        return {};
    // The extra character is room for the terminating zero that snprintf writes; the resize below
    // removes it from the string again.
    std::string text(size_t(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(size_t(n));
    return text;
}

// The result is a view into the caller's text, so that text must outlive it. Spaces and tabs are
// stripped, line breaks are not.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Succeeds only if the whole trimmed text is one number: "12abc" fails, and so does "12.5" when T
// is int. Null and blank text fail too.
template <typename T>
bool ParseWhole(const char* text, T& value)
{
    if (!text)
        return false;
    std::string_view s = Trim(text);
    // std::from_chars accepts a leading minus but no plus, so the plus is taken off first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

} // namespace

// One device channel's samples as a spectrum input: read from the device's
// reader a frame at a time, never held whole.
struct CAnalysisDevice::ChannelInput : CSpectrumInput {
    CDeviceData* data = nullptr;
    int64_t first = 0;
    int64_t length = 0;
    double frequency = 0.0;
    int device = 0;
    int channel = 0;
    std::string unit;
    std::vector<int> status;

    int64_t GetLength() const override { return length; }
    double GetSamplingFrequency() const override { return frequency; }
    int GetAvailable() const override { return 1; }
    int GetDeviceNumber() const override { return device; }
    int GetChannelNumber() const override { return channel; }
    std::string GetUnit() const override { return unit; }
    // Positions count from the start of this input, not of the recording: with first at 5000, from
    // 1024 reads the device at 6024. It fails as a whole if the range leaves the input, if fewer
    // values than asked arrive, or if one value has a nonzero status; out may then already hold
    // some values.
    bool Fetch(int64_t from, int count, double* out) override
    {
        if (!data || from < 0 || count < 0 || from + count > length)
            return false;
        status.assign(size_t(count), 0);
        if (data->GetValues(first + from, channel, out, status.data(), count, 0) != count)
            return false;
        return std::all_of(status.begin(), status.end(), [](int s) { return s == 0; });
    }
};

CAnalysisDevice::CAnalysisDevice()
{
    RegisterAnalysisStrings();
    SetDefaultValue(&m_inf);
    m_previousInf = m_inf;
}

CAnalysisDevice::~CAnalysisDevice()
{
    // The channels were given a pointer to this object, so they go first, while its devices and
    // readers still exist. The readers are returned next, which means the devices must still be
    // alive at this point.
    m_channels.clear();
    GiveBackDeviceData();
}

// Devices are borrowed, but each reader was created by its device and has to be returned to that
// same one. The two vectors run in parallel and are emptied together.
void CAnalysisDevice::GiveBackDeviceData()
{
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i] && m_deviceData[i])
            m_devices[i]->DeleteDeviceData(m_deviceData[i]);
    m_devices.clear();
    m_deviceData.clear();
}

void CAnalysisDevice::SetDefaultValue(ANA_INF* inf) const
{
    if (inf)
        *inf = ANA_INF::MakeDefault();
}

// Returns -1 if the given record had to be repaired, but the object is set up with the repaired
// values all the same. A null inf selects the defaults. Devices attached earlier are forgotten;
// existing channels stay.
int CAnalysisDevice::Init(platform::MessageTarget* owner, uint32_t message, const ANA_INF* inf, int onLine)
{
    m_owner = owner;
    m_message = message;
    m_onLine = onLine;
    int result = 0;
    if (inf) {
        m_inf = *inf;
        // Settings come from project and analysis files: values out of range
        // are replaced and reported, never used.
        if (!m_inf.Repair())
            result = -1;
    } else {
        SetDefaultValue(&m_inf);
    }
    GiveBackDeviceData();
    return result;
}

ANA_INF CAnalysisDevice::GetInfo() const { return m_inf; }
ANA_INF* CAnalysisDevice::GetInfo2() { return &m_inf; }

int CAnalysisDevice::AddDevice(CDevice* device)
{
    if (!device)
        return 0;
    m_devices.push_back(device);
    // The reader is stored even when it is null, so that both vectors keep the same index for a
    // device. GetData passes over such an entry.
    m_deviceData.push_back(device->CreateDeviceData());
    return 0;
}

void CAnalysisDevice::DeleteDevice(int index)
{
    if (index < 0 || index >= GetDeviceCount())
        return;
    // The reader goes back before the erase, while the index still names its device. Devices
    // behind the erased one move down by one index.
    if (m_deviceData[size_t(index)])
        m_devices[size_t(index)]->DeleteDeviceData(m_deviceData[size_t(index)]);
    m_devices.erase(m_devices.begin() + index);
    m_deviceData.erase(m_deviceData.begin() + index);
}

CDevice* CAnalysisDevice::GetDevicePtr(int index) const
{
    return index >= 0 && index < GetDeviceCount() ? m_devices[size_t(index)] : nullptr;
}

// Channel numbers start at 1, so number 1 is element 0. Numbers outside the list, 0 and -1
// included, give null, and the methods taking a channel number rely on that for their range check.
CAnalysisSpectrum* CAnalysisDevice::GetChannel(int n) const
{
    return n >= 1 && n <= GetChannelCount() ? m_channels[size_t(n) - 1].get() : nullptr;
}

// Copies nothing back to the caller: the new channel is initialised from the record and gets the
// next free number, which equals the count after the insertion. A null record or a full list
// returns -1 and adds nothing.
int CAnalysisDevice::AddChannel(ANA_CHANNEL_INF* inf)
{
    if (!inf || GetChannelCount() >= kMaxChannels)
        return -1;
    m_channels.push_back(std::make_unique<CAnalysisSpectrum>());
    CAnalysisSpectrum* channel = m_channels.back().get();
    channel->Init(this, *inf);
    channel->SetCallBackFunc(ChannelCallBackFunc, this);
    channel->SetAnalysisChannel(GetChannelCount());
    return 0;
}

int CAnalysisDevice::AddChannel(eAnaType type)
{
    ANA_CHANNEL_INF inf;
    inf.SetType(type);
    inf.SetColour(ANA_CHANNEL_INF::kDefaultColour);
    return AddChannel(&inf);
}

void CAnalysisDevice::DeleteChannel(int n)
{
    if (!GetChannel(n))
        return;
    m_channels.erase(m_channels.begin() + (n - 1));
    // Numbers must stay equal to list position plus one. After deleting 2 out of 1, 2, 3, the
    // former 3 becomes 2, so numbers remembered from before may now mean another channel.
    for (int i = 1; i <= GetChannelCount(); ++i)
        m_channels[size_t(i) - 1]->SetAnalysisChannel(i);
}

int CAnalysisDevice::QueryDeleteChannel(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel && channel->IsUsed() ? 1 : 0;
}

int CAnalysisDevice::GetChannelCount() const { return int(m_channels.size()); }

int CAnalysisDevice::SetOnChannel(int n)
{
    if (CAnalysisSpectrum* channel = GetChannel(n))
        channel->SetOnChannel();
    return 0;
}

int CAnalysisDevice::DisuseChannel(int n)
{
    if (CAnalysisSpectrum* channel = GetChannel(n))
        channel->DisuseChannel();
    return 0;
}

int CAnalysisDevice::ResetOnChannel()
{
    for (auto& channel : m_channels)
        channel->ResetOnChannel();
    return 0;
}

ANA_CHANNEL_INF* CAnalysisDevice::GetChannelInfo(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel ? channel->GetChannelInfo() : nullptr;
}

ANA_CHANNEL_INF* CAnalysisDevice::GetFrontChannelInfo(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel ? channel->GetFrontChannelInfo() : nullptr;
}

int CAnalysisDevice::DoProcess(int64_t pos) { return DoProcess(pos, ""); }

// Settles the record and position, computes the sample range, clears the old results, then reads
// and analyses. Returns -1 only for an invalid record; a channel without data is marked through
// its wave's available flag while the result stays 0.
int CAnalysisDevice::DoProcess(int64_t pos, const char* debugCsv)
{
    // Stays 1 until a channel is handed an input further down, which sets it to 0. A value of 1
    // after the run therefore means that no channel was analysed.
    m_analysisVisible = 1;
    m_previousInf = m_inf;
    // The marker for repeating the last run has to be replaced before m_lastPos is written, or it
    // would overwrite the position it refers to.
    if (pos == kLastPosition)
        pos = m_lastPos;
    m_lastPos = pos;
    m_cursorPoint = pos;
    m_readSize = -1;
    m_startPoint = -1;
    // A frame size of 0 stands for the default. It is filled into the record itself, ahead of the
    // validity check.
    if (m_inf.GetFrameSize() == 0)
        m_inf.SetFrameSize(ANA_INF::kDefaultFrame);
    // The record can be changed through GetInfo2 after Init checked it.
    if (!m_inf.IsValid()) {
        // Results of the previous run are removed here as well, so that a rejected record does not
        // leave an old spectrum looking current.
        for (auto& channel : m_channels) {
            channel->SetAnalysisDataClear();
            channel->GetWaveData()->SetAvailable(0);
        }
        return -1;
    }

    int frame = m_inf.GetFrameSize();
    int average = m_inf.GetAverageCount();
    // The step is stored in percent of a frame, so 50 becomes 0.5.
    double step = m_inf.GetFrameStep() / 100.0;
    // Live mode ignores the recorded frame size, averaging and step and works on a single default
    // frame. The record itself is left unchanged.
    if (m_onLine == kOnLineLive) {
        frame = ANA_INF::kDefaultFrame;
        average = 0;
        step = 1.0;
    }
    // One frame plus one step for each average: frame 1024, step 0.5 and average 4 need 1024 +
    // 2048 = 3072 samples. Without averaging, one frame is enough.
    const int readLength = average > 0 ? frame + int(step * frame * average) : frame;

    int64_t start = 0;
    if (pos == kNewestPosition) {
        m_readMode = 2;
        start = kNewestPosition;
    } else if (pos == kFromStartPosition) {
        m_readMode = 1;
        start = 0;
    } else {
        m_readMode = 0;
        // Far beyond any recording either way; keeps the arithmetic below in range.
        pos = std::clamp<int64_t>(pos, -(int64_t(1) << 62), int64_t(1) << 62);
        const int mode = m_inf.GetPositionMode();
        // The mode says where the position lies in the first frame: 1 the middle, 2 the start,
        // otherwise the last sample. For position 5000 and frame 1024 the start is 4488, 5000 or
        // 3977; in the last case the frame ends at 3977 + 1023 = 5000.
        start = mode == 1 ? pos - frame / 2 : mode == 2 ? pos : pos - frame + 1;
    }

    for (auto& channel : m_channels) {
        ANA_CHANNEL_INF* inf = channel->GetChannelInfo();
        // Unset choices are written into the channel's own record and so persist after the run.
        // The device comes first because the default channel is looked up on it. If that device
        // has no enabled channel, the channel stays 0 and later finds no input.
        if (inf->GetDeviceIndex() == -1)
            inf->SetDeviceIndex(0);
        if (inf->GetChannel() == 0)
            inf->SetChannel(CheckDeviceNoIsQueryChannel(inf->GetDeviceIndex(), 0));
        channel->SetAnalysisDataClear();
    }

    // Only the position that asks for the newest data reads it: a start that
    // merely computes to the same number lies before the first sample.
    const bool newest = m_readMode == 2;
    if (start >= 0 || newest) {
        // The inputs belong to this vector. Channels receive plain pointers that become invalid
        // when the block ends.
        std::vector<std::unique_ptr<ChannelInput>> inputs;
        GetData(start, readLength, inputs, m_readMode == 1);
        for (auto& channel : m_channels) {
            const ANA_CHANNEL_INF* inf = channel->GetChannelInfo();
            ChannelInput* input = nullptr;
            // Device and channel must both match. Two analysis channels set to the same device
            // channel find the same input, since GetData creates one per device channel.
            for (auto& candidate : inputs)
                if (candidate->device == inf->GetDeviceIndex() && candidate->channel == inf->GetChannel()) {
                    input = candidate.get();
                    break;
                }
            if (!input || input->length < 1) {
                channel->GetWaveData()->SetAvailable(0);
                continue;
            }
            channel->DoProcess(input, frame, average, step, debugCsv);
            m_analysisVisible = 0;
        }
    } else {
        // Too few samples before the position: report what exists.
        for (auto& channel : m_channels) {
            channel->GetWaveData()->SetAvailable(0);
            // The frame size reported here is the number of samples from the first up to the
            // frame's end. Position 1000 with frame 1024 in the last-sample mode gives start -23,
            // hence 1001, which is samples 0 to 1000. The lower bound keeps a very negative start
            // within int.
            channel->SetAnalysisFrameSize(int(std::max<int64_t>(start + frame, INT32_MIN)));
            channel->SetAnalysisDataSize(frame);
            // Rounding matters when going back to percent: 29 / 100.0 * 100 comes out just below
            // 29, and plain truncation would report 28.
            channel->SetAnalysisOverlap(int(std::lround(step * 100)));
            channel->SetAnalysisAverageCount(average);
        }
    }
    return 0;
}

// Appends one input for each enabled device channel that an analysis channel asks for. It returns
// 0 whether or not inputs were made, so callers look at the list. m_startPoint and m_readSize are
// overwritten per device and end up describing the last device that had samples in range.
int CAnalysisDevice::GetData(int64_t start, int n, std::vector<std::unique_ptr<ChannelInput>>& inputs,
                             bool useSamplingTime)
{
    for (int d = 0; d < GetDeviceCount(); ++d) {
        std::vector<int> asked;
        if (GetChannelList(d, &asked) < 1)
            continue;
        CDevice* device = m_devices[size_t(d)];
        CDeviceData* data = m_deviceData[size_t(d)];
        // A device without samples (or without a reader) is passed over;
        // the devices after it are still read.
        const int64_t count = device->GetSampleCount();
        if (count < 1 || !data)
            continue;
        // Cut to what the device holds. With 10000 samples and n 3072, the newest data starts at
        // 6928 with full length, while start 9000 leaves 1000 samples. A start at or past the end
        // leaves nothing, and the device is skipped.
        int64_t length = start == kNewestPosition ? std::min<int64_t>(n, count) : std::min<int64_t>(n, count - start);
        if (length < 1)
            continue;
        const int64_t first = start == kNewestPosition || start > count ? count - length : start;
        m_startPoint = first;
        m_readSize = -1;
        const int probe = int(std::min<int64_t>(length, kReadProbeLines));
        const int got = data->Read(first, probe);
        // The read size is set only if the device covers all n samples and the probe came back
        // complete. Otherwise it stays -1, which GetAnalysisEndPoint passes on as "no end",
        // although a shortened range is still analysed.
        if (got == probe && length == n)
            m_readSize = n;
        if (got < 1)
            continue;

        uint32_t interval = 0;
        // Set only for a run from the start position, which takes the interval from the device's
        // sampling settings; other runs ask for its sampling rate.
        if (useSamplingTime) {
            MONITOR_SAMPLING sampling;
            device->GetDeviceSamplingTime(sampling);
            interval = uint32_t(sampling.time);
        } else {
            interval = device->GetSamplingRate();
        }
        // An interval of 0 would give an infinite frequency: no spectrum.
        if (interval == 0)
            continue;
        // The interval is in microseconds: 200 gives 5000 Hz.
        const double frequency = 1.0 / (interval * 1e-6);

        for (int j = 1; j <= device->GetDataChannelCount(); ++j) {
            const int c = GetDeviceChannelNumber(d, j);
            // The count of data channels may exceed the enabled ones, in which case the lookup
            // returns 0. Channels nobody asked for are left out too.
            if (c == 0 || std::find(asked.begin(), asked.end(), c) == asked.end())
                continue;
            auto input = std::make_unique<ChannelInput>();
            input->data = data;
            input->first = first;
            input->length = length;
            input->frequency = frequency;
            input->device = d;
            input->channel = c;
            DISP_RANGE range;
            if (device->GetAmpDispInf(c, range))
                input->unit = range.unit;
            inputs.push_back(std::move(input));
        }
    }
    return 0;
}

// Returns how many analysis channels use the device and, if channels is not null, appends their
// device channels, duplicates included. An unset device index of -1 counts as device 0, the same
// default that DoProcess applies.
int CAnalysisDevice::GetChannelList(int device, std::vector<int>* channels) const
{
    int count = 0;
    for (const auto& channel : m_channels) {
        const ANA_CHANNEL_INF* inf = channel->GetChannelInfo();
        if (std::max(0, inf->GetDeviceIndex()) != device)
            continue;
        if (channels)
            channels->push_back(inf->GetChannel());
        ++count;
    }
    return count;
}

// Finds the j-th enabled channel, counting j from 1: with 2, 3 and 5 enabled, j = 2 gives 3.
// Returns 0 if there is no such channel or device.
int CAnalysisDevice::GetDeviceChannelNumber(int device, int j) const
{
    CDevice* dev = GetDevicePtr(device);
    if (!dev || j < 1)
        return 0;
    int seen = 0;
    for (int ch = 1; ch <= dev->GetAmpNum(); ++ch)
        if (dev->GetAmpEnable(ch) && ++seen == j)
            return ch;
    return 0;
}

// Gives the device's first enabled channel as the default choice, or 0 if flag is set, the device
// is missing or nothing is enabled.
int CAnalysisDevice::CheckDeviceNoIsQueryChannel(int device, int flag) const
{
    if (flag || !GetDevicePtr(device))
        return 0;
    return GetDeviceChannelNumber(device, 1);
}

int CAnalysisDevice::SetSamplingRate(unsigned long rate)
{
    m_samplingRate = rate;
    return 0;
}

// ~0UL reports a missing channel here and in GetItemData, so it is unsuitable as a stored value.
unsigned long CAnalysisDevice::SetItemData(int n, unsigned long data)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    if (!channel)
        return ~0UL;
    channel->SetItemData(data);
    return 0;
}

unsigned long CAnalysisDevice::GetItemData(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel ? channel->GetItemData() : ~0UL;
}

int CAnalysisDevice::GetSettingChannel() const { return m_settingChannel; }

// Without an owner or with message number 0 the notice is dropped.
void CAnalysisDevice::Post(uint32_t code, intptr_t data)
{
    if (m_owner && m_message)
        m_owner->Post(m_message, code, data);
}

// Number -1 opens the dialog for the whole analysis, other numbers that of one channel. Returns 0
// without a notice if the dialog is already open or the channel does not exist.
int CAnalysisDevice::ShowSetting(int n, platform::MessageTarget* parent)
{
    if (n == -1) {
        if (m_setDialog)
            return 0;
        m_settingChannel = -1;
        CAnalysisSetDlg dialog(this, parent, m_message, m_owner);
        dialog.SetCallBack(CallBackFunc, this);
        // The dialog lives on this stack frame, so the pointer is valid only while DoModal runs.
        // Meanwhile it blocks a second opening and lets ChannelCallBackProc reload the dialog. The
        // notice below goes out after it has closed.
        m_setDialog = &dialog;
        dialog.DoModal();
        m_setDialog = nullptr;
    } else if (CAnalysisSpectrum* channel = GetChannel(n)) {
        if (channel->IsSettingShow())
            return 0;
        channel->ShowSetting(parent, m_message, m_owner);
        m_settingChannel = n;
    } else {
        return 0;
    }
    Post(kNoticeSettingShown, m_settingChannel);
    return 1;
}

// If the channel refuses to close its dialog, 0 is returned and m_settingChannel stays as it was.
// With no channel dialog recorded this succeeds and does nothing more.
int CAnalysisDevice::HideSetting()
{
    if (CAnalysisSpectrum* channel = GetChannel(m_settingChannel))
        if (!channel->HideSetting())
            return 0;
    m_settingChannel = -1;
    return 1;
}

int CAnalysisDevice::GetSettingSize(CSize& size)
{
    CAnalysisSpectrum* channel = GetChannel(m_settingChannel);
    return channel ? channel->GetSettingSize(size) : 0;
}

CWave* CAnalysisDevice::GetWaveData(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel ? channel->GetWaveData() : nullptr;
}

std::string CAnalysisDevice::GetDeviceName() const { return LoadAnalysisString(IDS_ANALYSIS_DEVICE_NAME); }

void CAnalysisDevice::SetAnalysisVisble(int visible) { m_analysisVisible = visible; }
int CAnalysisDevice::GetAnalysisVisble() const { return m_analysisVisible; }

// Like the getters after it that take a channel's analysis values, this answers -1 for a channel
// that does not exist.
int CAnalysisDevice::GetAnalysisFrameSize(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel ? channel->GetAnalysisFrameSize() : -1;
}

int CAnalysisDevice::GetAnalysisDataSize(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel ? channel->GetAnalysisDataSize() : -1;
}

int CAnalysisDevice::GetAnalysisTotalSize(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel ? channel->GetAnalysisTotalSize() : -1;
}

int CAnalysisDevice::GetAnalysisOverlap(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel ? channel->GetAnalysisOverlap() : -1;
}

int CAnalysisDevice::GetAnalysisAverageCount(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel ? channel->GetAnalysisAverageCount() : -1;
}

int CAnalysisDevice::GetAnalysisDispThumbNail() const { return m_inf.GetThumbnail(); }

// Kind 1 is the start and kind 2 the end of the range read; other kinds give the cursor.
int64_t CAnalysisDevice::GetAnalysisThumbNailPoint(int n, int kind)
{
    if (kind == 1)
        return GetAnalysisStartPoint(n);
    if (kind == 2)
        return GetAnalysisEndPoint(n);
    return m_cursorPoint;
}

int CAnalysisDevice::GetAnalysisPosstionIndex() const { return m_inf.GetPositionMode(); }
int64_t CAnalysisDevice::GetAnalysisStartPoint(int) { return m_startPoint; }
// The end is inclusive: start 6928 with 3072 samples ends at 9999. An incomplete read gives -1.
int64_t CAnalysisDevice::GetAnalysisEndPoint(int) { return m_readSize == -1 ? -1 : m_startPoint + m_readSize - 1; }
int64_t CAnalysisDevice::GetAnalysisDCursorPoint(int) { return m_cursorPoint; }
int CAnalysisDevice::GetOnLineMode() const { return m_onLine; }
void CAnalysisDevice::SetAnalysisDCursorPoint(int64_t pos) { m_cursorPoint = pos; }

int CAnalysisDevice::GetChannelNumber(int n)
{
    CAnalysisSpectrum* channel = GetChannel(n);
    return channel ? channel->GetChannelInfo()->GetChannel() : -1;
}

std::string CAnalysisDevice::GetWindowName(int window) const
{
    switch (window) {
    case WINDOW_RECTANGULAR: return LoadAnalysisString(IDS_WINDOW_RECTANGULAR);
    case WINDOW_HANNING: return LoadAnalysisString(IDS_WINDOW_HANNING);
    case WINDOW_HAMMING: return LoadAnalysisString(IDS_WINDOW_HAMMING);
    default: return {};
    }
}

int CAnalysisDevice::GetAvCountAnalysisInfo() const { return m_inf.GetAverageCount(); }
int CAnalysisDevice::GetOverLapAnalysisInfo() const { return m_inf.GetFrameStep(); }

std::string CAnalysisDevice::GetDeviceListName(int deviceIndex)
{
    CDevice* device = GetDevicePtr(deviceIndex);
    if (!device)
        return {};
    DEVICE_COMMON common;
    device->GetDeviceCommonInf(common);
    return common.GetComment();
}

std::string CAnalysisDevice::GetChannelListName(int ch) const { return Format("CH%02d", ch); }

std::string CAnalysisDevice::GetWaveSpectrumUint(int n)
{
    CWave* wave = GetWaveData(n);
    return wave ? wave->GetUnit() : std::string();
}

// Gives the top of the x axis, or one step below it if lessOneStep is set: a maximum of 5000 with
// step 10 gives 4990. A missing channel gives -1.
double CAnalysisDevice::GetWaveMaxFrequency(int n, int lessOneStep)
{
    CWave* wave = GetWaveData(n);
    if (!wave)
        return -1.0;
    return wave->GetMaxValueX() - (lessOneStep ? wave->GetDeltaValueX() : 0.0);
}

int CAnalysisDevice::GetWaveViewSize(int n)
{
    CWave* wave = GetWaveData(n);
    return wave ? wave->GetViewDataSize() : -1;
}

double CAnalysisDevice::GetWaveDeltaValueX(int n)
{
    CWave* wave = GetWaveData(n);
    return wave ? wave->GetDeltaValueX() : -1.0;
}

// Static entry for the settings dialog; obj is the object that ShowSetting registered.
// ChannelCallBackFunc does the same for the channels, with obj set in AddChannel.
int CAnalysisDevice::CallBackFunc(uint32_t code, intptr_t data, void* obj)
{
    return obj ? static_cast<CAnalysisDevice*>(obj)->CallBackProc(code, data) : 0;
}

void CAnalysisDevice::ChannelCallBackFunc(int ch, uint32_t code, intptr_t data, void* obj)
{
    if (obj && ch >= 0)
        static_cast<CAnalysisDevice*>(obj)->ChannelCallBackProc(ch, code, data);
}

int CAnalysisDevice::CallBackProc(uint32_t code, intptr_t data)
{
    // The channel is created before the notice is posted, so the owner already finds it when told.
    if (code == kNoticeChannelAdded)
        AddChannel(eAnaType(data));
    Post(code, data);
    return 0;
}

// Two kinds of notice are passed on, and they carry m_settingChannel rather than the number of the
// calling channel.
void CAnalysisDevice::ChannelCallBackProc(int, uint32_t code, intptr_t)
{
    if (code == kNoticeChanged && m_setDialog)
        m_setDialog->Reload();
    if (code == kNoticeSettingShown || code == kNoticeChanged)
        Post(code, m_settingChannel);
}

// ---- CSV output ----

int CAnalysisDevice::DoAnalysisCsvFileOut(const char* title, const char* path, int count, const int* channels,
                                          int xMode, int rangeOn, const char* from, const char* to, int separator,
                                          int header)
{
    if (count < 1 || !channels || m_channels.empty())
        return kCsvNoChannel;
    // A '.' in either limit selects the overload with double limits, otherwise both are read as
    // int. The texts are parsed only when rangeOn is set.
    const bool fractional = (from && std::strchr(from, '.')) || (to && std::strchr(to, '.'));
    if (fractional) {
        double a = 0.0, b = 0.0;
        if (rangeOn && (!ParseWhole(from, a) || !ParseWhole(to, b)))
            return kCsvBadRange;
        // The limits are widened a little so that rounding does not drop a value lying right on
        // them: "10.5" to "20" becomes 10.4999 to 20.0001.
        return DoAnalysisCsvFileOut(title, path, count, channels, xMode, rangeOn, a - 0.0001, b + 0.0001, separator,
                                    header);
    }
    int a = 0, b = 0;
    if (rangeOn && (!ParseWhole(from, a) || !ParseWhole(to, b)))
        return kCsvBadRange;
    return DoAnalysisCsvFileOut(title, path, count, channels, xMode, rangeOn, a, b, separator, header);
}

int CAnalysisDevice::DoAnalysisCsvFileOut(const char* title, const char* path, int count, const int* channels,
                                          int xMode, int rangeOn, double from, double to, int separator, int header)
{
    if (count < 1 || !channels || m_channels.empty())
        return kCsvNoChannel;
    m_rangeOn = rangeOn;
    m_rangeIsFrequency = 1;
    m_rangeStart = from;
    m_rangeEnd = to;
    return WriteCsv(title, path, count, channels, xMode, separator, header);
}

int CAnalysisDevice::DoAnalysisCsvFileOut(const char* title, const char* path, int count, const int* channels,
                                          int xMode, int rangeOn, int from, int to, int separator, int header)
{
    if (count < 1 || !channels || m_channels.empty())
        return kCsvNoChannel;
    m_rangeOn = rangeOn;
    m_rangeIsFrequency = 0;
    m_rangeStart = from;
    m_rangeEnd = to;
    return WriteCsv(title, path, count, channels, xMode, separator, header);
}

// The whole text is made first and written through a temporary file: a
// failure leaves no partial file and an existing one as it was.
int CAnalysisDevice::WriteCsv(const char* title, const char* path, int count, const int* channels, int xMode,
                              int separator, int header)
{
    const char* s = separator == 1 ? "\t" : ",";
    if (!path || !*path)
        return kCsvCannotWrite;
    CAnalysisSpectrum* first = GetChannel(channels[0]);
    if (!first)
        return kCsvFirstChannelMissing;
    std::vector<CWave*> waves;
    for (int c = 0; c < count; ++c) {
        CWave* wave = GetWaveData(channels[c]);
        if (!wave)
            return kCsvChannelMissing;
        waves.push_back(wave);
    }
    // The first channel sets the row count and the x column, so it must have a spectrum; the
    // others may be without one.
    CWave* wave0 = waves[0];
    if (!wave0->GetAvailable())
        return kCsvNoSpectrum;
    // An index range runs over the raw data, which need not have the same size as the view. The
    // other cases stop at the view size.
    const int rows = xMode || !m_rangeOn ? wave0->GetViewDataSize() : wave0->GetRawDataSize();

    std::string out;
    if (header == 1)
        first->WriteCsvFileIsHeder(out, title, s, count, channels, std::max(0, first->GetDeviceNumber1()), wave0,
                                   xMode, 0);
    for (int i = 0; i < rows; ++i) {
        if (xMode == 1) {
            const double x = wave0->GetX(i);
            if (m_rangeOn && x < m_rangeStart)
                continue;
            // Leaving the loop here relies on x rising with i. With xMode 1 the limits are
            // compared with x, otherwise with the row index, and both ends are included.
            if (m_rangeOn && x > m_rangeEnd)
                break;
            out += DoubleToStr(x, "%f");
        } else {
            if (m_rangeOn && i < m_rangeStart)
                continue;
            if (m_rangeOn && i > m_rangeEnd)
                break;
            out += Format("%d", i);
        }
        for (CWave* wave : waves) {
            out += s;
            // A channel whose spectrum is shorter, or that has none from the
            // last run, leaves its field empty rather than showing a value
            // it does not have.
            if (!wave->GetAvailable() || i >= wave->GetRawDataSize())
                continue;
            const double y = wave->GetYReal(i);
            // With six decimals a value such as 2.5e-7 would print as zero, so small magnitudes
            // use exponent form. An exact 0 falls under this as well.
            out += DoubleToStr(y, std::fabs(y) < 1e-6 ? "%e" : "%f");
        }
        out += "\n";
    }
    if (!platform::WriteFileAtomic(path, out))
        return kCsvCannotWrite;
    return 0;
}
