#include "TW8400/DevTW2200.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/ConnectHistory.h"
#include "TW8400/ConvTW2200.h"
#include "TW8400/DriverTW2200COM.h"
#include "TW8400/DriverTW2200LAN.h"
#include "TW8400/DriverTW2200USB.h"
#include "TW8400/DriverTW2200Virtual.h"
#include "TW8400/FileTW2200.h"
#include "framework/FileEx.h"
#include "framework/MeasureFile.h"
#include "framework/RecordSettings.h"
#include "framework/Settings.h"
#include "platform/core/Lock.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"

namespace {

// Notice numbers of the device (posted to the owner).
constexpr uint32_t kNoticeOpened = 1;
constexpr uint32_t kNoticeDataArrival = 10;
// Defaults of the extension record that the library's string table gives.
constexpr const char* kDefaultBodyFileName = "TW8DATA";
constexpr int32_t kDefaultMemoryFileSize = 5;
constexpr int32_t kDefaultRepeatCount = 1;

// The instrument's channel, bound to the device's driver. Channels of an
// analysed recording ask no unit questions, so they need no host.
CAmp* MakeInstrumentChannel(int, int ch, CDevTW2200* device)
{
    CAmpTW2200General::Host* host = device && device->GetOpenMode() == 1 ? device : nullptr;
    return new CAmpTW2200General(ch, device ? device->GetDriver() : nullptr, host,
                                 device ? device->GetModel() : CInstrumentModel::TW8400());
}

CDevTW2200::ChannelFactory g_channelFactory = &MakeInstrumentChannel;

uint32_t ParseIpv4(const std::string& text)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 || c > 255 ||
        d > 255)
        return 0;
    return a | (b << 8) | (c << 16) | (d << 24);
}

// Grid arithmetic in floating point; far-off positions stay far off
// rather than wrapping.
DATE_TIME AddTicks(const DATE_TIME& t, double ticks, const CInstrumentModel& model)
{
    constexpr double kLimit = 1e15; // some 300,000 years of hundredths
    return AddDateTime(t, int64_t(std::clamp(ticks, -kLimit, kLimit)), model);
}

} // namespace

void CDevTW2200::SetChannelFactory(ChannelFactory factory)
{
    g_channelFactory = factory ? factory : &MakeInstrumentChannel;
}

CDevTW2200::CDevTW2200(const CInstrumentModel& model) : m_model(model)
{
    m_maxAmpNum = m_model.channelSlots;
    m_common->SetDeviceCode(m_model.deviceTypeCode);
    InitDeviceExt(&m_ext);
}

CDevTW2200::~CDevTW2200()
{
    Close();
    // A worker that outlived Close still uses this object: nothing of it
    // goes before the worker has ended.
    if (IsWorkerRunning()) {
        WaitForWorkerEnd();
        Close();
    }
    // The channels ask the device about their units until they go: they go
    // while it is still whole.
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
}

void CDevTW2200::Destroy()
{
    // The worker calls the object's virtual operations: it ends before the
    // object starts to come apart.
    Close();
    delete this;
}

void CDevTW2200::InitDeviceCommon(const char* comment, DEVICE_COMMON* common, const CInstrumentModel& model)
{
    if (!common)
        return;
    common->SetDeviceCode(model.deviceTypeCode);
    common->SetComment(comment ? comment : "");
    common->SetWord116(1);
    common->SetDataType(1);
    common->SetDataFormat(0);
    common->SetWord128(1);
    common->SetRecordedChannels(0);
    common->SetChannelRecordPosition(0);
    common->SetTriggerAddr(-1);
    common->SetIndex(0);
}

void CDevTW2200::InitDeviceExt(DEVICE_EXT_TW2200* ext)
{
    if (!ext)
        return;
    ext->Clear();
    ext->SetI32(DEVICE_EXT_TW2200::kFixedInterval, 1);
    ext->SetI32(DEVICE_EXT_TW2200::kMemoryFileSize, kDefaultMemoryFileSize);
    ext->SetBytes(DEVICE_EXT_TW2200::kBodyFileName, kDefaultBodyFileName, std::strlen(kDefaultBodyFileName));
    ext->SetI32(DEVICE_EXT_TW2200::kRepeatCount, kDefaultRepeatCount);
    ext->SetI16(DEVICE_EXT_TW2200::kOutputDevice, 1);
}

int CDevTW2200::GetTcpPortNo()
{
    const int32_t port = platform::ProfileGetInt("TW8400", "TCP_PORT", kDefaultTcpPort, GetIniFileName());
    return port <= 0 || port > 65535 ? kDefaultTcpPort : port;
}

int CDevTW2200::ConvToSmfFile(const char* source, const char* destination)
{
    return CConvTW2200::Convert(source, destination);
}

CAmp* CDevTW2200::CreateAmp(int type, int ch) { return g_channelFactory(type, ch, this); }

// ---- opening and closing ----

int CDevTW2200::Open(tConnectInf inf, int index, platform::MessageTarget* owner, uint32_t msg)
{
    if (m_open)
        Close();
    m_connectInf = inf;
    m_closing = 0;
    Init();
    switch (inf.GetKind()) {
    case tConnectInf::kLan: {
        m_address = inf.GetText().substr(0, 31);
        m_driver = NewDriver(0, m_address, GetTcpPortNo(), 0);
        m_kind = 0;
        m_addressNo = ParseIpv4(m_address);
        break;
    }
    case tConnectInf::kSerial: {
        std::string port = inf.GetText();
        if (port.size() >= 3 && (port.compare(0, 3, "COM") == 0 || port.compare(0, 3, "com") == 0))
            port.erase(0, 3);
        int number = 0;
        for (char c : port) {
            if (c < '0' || c > '9' || number > 9999)
                break;
            number = number * 10 + (c - '0');
        }
        const int32_t baud = inf.I32(28); // the serial record's baud rate
        m_driver = NewDriver(1, {}, number, uint32_t(baud > 0 ? baud : 19200));
        m_kind = 1;
        m_addressNo = uint32_t(number);
        break;
    }
    case tConnectInf::kUsb:
        m_driver = NewDriver(2, {}, inf.GetUsbDeviceNo(), 0);
        m_kind = 2;
        m_addressNo = uint32_t(inf.GetUsbDeviceNo());
        m_address = std::to_string(inf.GetUsbDeviceNo());
        break;
    default:
        return 0;
    }
    m_driver->SetModel(m_model);
    {
        // The block a caller gets while the worker reads the instrument.
        std::vector<uint8_t> block(size_t(m_model.deviceExtSize));
        GetDevSetupInf(block.data());
    }
    // The framework's measure-mode open: record file, events, then Connect
    // (the driver) and the worker. A failure has closed the device again.
    m_connectError.clear();
    if (!CDevice::Open(index, owner, msg)) {
        // Nothing of a failed open stays: no worker, no transport, no file;
        // what the transport said of it is kept for the error's text.
        const int error = GetLastError();
        const std::string why = m_driver ? m_driver->GetTransportError() : std::string();
        Close();
        m_connectError = why;
        SetLastError(error ? error : 1);
        return 0;
    }
    m_common->SetWord116(1);
    m_common->SetInterfaceType(m_kind);
    m_common->SetInterfaceAddress(m_addressNo);
    // Placeholders until the instrument has told its own.
    m_common->SetDeviceType("TW2200");
    m_common->SetSerialNo("0000000");
    // The worker reads the instrument's settings and channels; notice 1
    // tells the owner when they are there.
    SetCommand(1, nullptr, 0, -1);
    return 1;
}

void CDevTW2200::RememberConnection()
{
    const CConnectHistory history(m_model);
    if (m_kind == 0)
        history.RememberAddress(GetDevAddrStr());
    else if (m_kind == 1)
        history.RememberComPort(GetDevAddrStr());
}

std::unique_ptr<CDriverTW2200> CDevTW2200::NewDriver(int kind, const std::string& address, int number, uint32_t baud)
{
    const int32_t series = m_model.deviceSeries;
    switch (kind) {
    case 0: return std::make_unique<CDriverTW2200LAN>(series, address.c_str(), uint16_t(number));
    case 1: return std::make_unique<CDriverTW2200COM>(series, number, baud);
    case 2: return std::make_unique<CDriverTW2200USB>(series, number);
    default: return std::make_unique<CDriverTW2200Virtual>(series);
    }
}

int CDevTW2200::OpenDataFile(const char* path)
{
    if (!path || !*path)
        return 0;
    if (m_openMode == 2)
        return 1; // an analysed device reads its measurement file (OpenAnalyzeReader)
    CloseRecordFiles();
    m_writer = std::make_unique<CFileTW2200>(nullptr, m_common.get(), &m_ext, m_model);
    m_reader = std::make_unique<CFileTW2200>(nullptr, m_common.get(), &m_ext, m_model);
    if (m_writer->Open(path, 0) != 0 || m_reader->Open(path, 1, 2) != 0) {
        CloseRecordFiles();
        return 0;
    }
    return 1;
}

void CDevTW2200::CloseRecordFiles()
{
    m_writer.reset();
    m_reader.reset();
    m_analyzeFile.reset();
    m_analyzeSection = -1;
    m_list.Clear();
}

void CDevTW2200::CloseDataFile()
{
    CloseRecordFiles();
    CDevice::CloseDataFile();
}

int CDevTW2200::Connect()
{
    if (m_connected)
        return 1;
    if (!m_driver || !m_driver->Open())
        return 0;
    return CDevice::Connect();
}

int CDevTW2200::Disconnect()
{
    // The worker has ended (Close stops it first): the instrument is told
    // that the PC leaves, then the transport goes.
    if (m_driver) {
        m_driver->ResumeExchanges();
        if (m_connected)
            m_driver->SendELO();
        m_driver->Close();
        m_driver.reset();
    }
    // Nothing of the last reception comes on a connection made anew.
    m_answersLeftOnLine = 0;
    m_counterOnLineKnown = false;
    return CDevice::Disconnect();
}

void CDevTW2200::CancelExchange()
{
    if (m_driver)
        m_driver->CancelExchanges();
}

int CDevTW2200::Close()
{
    // The exchange the worker waits in ends at once, and none follows: the
    // worker finishes its command without the instrument.
    m_closing = 1;
    if (IsWorkerRunning())
        CancelExchange();
    // The live values of the open settings window stop before the
    // instrument goes: no value request reaches a closing transport.
    if (m_driver && m_open)
        SwitchOffLiveValues();
    // Worker, then "ELO" and the transport (Disconnect), then the record
    // files and the temporary file.
    const std::string recordFile = m_tmpRecFileName;
    const bool owed = m_scanIntervalOwed;
    CDevice::Close();
    // An interval a run left owed is sent at the next connect: the one the
    // device holds now (the user may have changed it since the run).
    if (owed && m_openMode == 1)
        KeepOwedScanInterval(true);
    // A worker that did not end keeps the driver and the files it uses.
    if (IsWorkerRunning())
        return 1;
    // The settings beside the record file go with it; a record file that
    // is kept (not saved) keeps them for its rescue.
    if (!recordFile.empty() && !platform::FileExists(recordFile))
        CRecordSettings::RemoveFor(recordFile);
    {
        std::lock_guard lock(m_runSettingsLock);
        m_runSettings.reset();
        m_runSettingsPath.clear();
    }
    if (m_driver) {
        m_driver->Close();
        m_driver.reset();
    }
    CloseRecordFiles();
    // The text file names the temporary record file that has just gone.
    if (m_tempTextIndex >= 0) {
        RemoveTempFile(m_tempTextIndex);
        m_tempTextIndex = -1;
    }
    return 1;
}

int CDevTW2200::Open(CMeasureFile& file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t rate,
                     int64_t start, int64_t end)
{
    PutLog("CDevTW2200::Open(): Analyze Mode Start:Index=%d\n", index);
    if (m_open)
        Close();
    m_driver = NewDriver(-1, {}, 0, 0);
    m_driver->SetModel(m_model);
    m_driver->SetNoHardware(1);
    if (!CDevice::Open(file, index, owner, msg, rate, start, end))
        return 0;
    // The recording is read in place; no temporary copy is made of it.
    m_tmpRecFileName.clear();
    if (!OpenAnalyzeReader(file, index)) {
        PutErrorLog("CDevice::Open(): Error End (Analyze Mode)\n");
        Close();
        SetLastError(3);
        return 0;
    }
    m_reader->SetViewSamplingRate(rate);
    m_generalSampleTime = rate ? rate : m_common->GetSamplingPeriod();
    SetSampleCount(m_reader->GetVirtualSampleCount());
    SendMessageToApp(kNoticeOpened, 0);
    return 1;
}

bool CDevTW2200::OpenAnalyzeReader(CMeasureFile& file, int index)
{
    DEVICE_COMMON common;
    if (!file.GetDeviceCommonInf(index, common))
        return false;
    CFileEx* head = file.GetDeviceCommonFile(index);
    if (!head)
        return false;
    const int64_t start = head->GetPosition();
    // The extension record follows the common record when the file has one.
    const int64_t extSize = m_model.deviceExtSize;
    if (common.GetChannelRecordPosition() >= 2336 + extSize) {
        DEVICE_EXT_TW2200 ext;
        if (head->Seek(start + 2336, 0) != start + 2336 || head->Read(ext.data(), extSize) != extSize)
            return false;
        m_ext = ext;
    }
    *m_common = common;
    const int channels = std::clamp(common.GetChannelRecordCount(), 0, m_model.channelSlots);
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
    m_amps.assign(size_t(channels), nullptr);
    for (int ch = 1; ch <= channels; ++ch) {
        AMP_INF inf;
        if (!file.GetAmpInf(index, ch - 1, inf))
            return false;
        CAmp* amp = MakeChannelOfRecord(ch, inf);
        if (!amp)
            return false;
        m_amps[size_t(ch - 1)] = amp;
        // The units of a recording are those its channel records tell.
        SCANNER_UNIT_INF unit;
        m_scanner.SetFromAmp(ch, CAmpTW2200General::GetModule(inf, unit) ? &unit : nullptr);
    }
    CFileEx* data = file.GetDataFile(index);
    if (!data)
        return false;
    m_analyzeSection = data->GetPosition() + 20;
    m_analyzeFile = std::make_unique<CFileEx>();
    if (!m_analyzeFile->Open(data->GetFileName().c_str(), CFileEx::modeRead) ||
        m_analyzeFile->Seek(m_analyzeSection, 0) != m_analyzeSection)
        return false;
    m_reader = std::make_unique<CFileTW2200>(m_analyzeFile.get(), m_common.get(), &m_ext, m_model);
    // The section holds its own copy of both records; the channel records
    // and offsets of the device's head stay those read above.
    DEVICE_COMMON head2 = *m_common;
    DEVICE_EXT_TW2200 ext2 = m_ext;
    if (m_reader->ReadHeader(true) != 0) {
        PutErrorLog("CDevTW2200::Open(): %s\n", m_reader->GetErrorText().c_str());
        return false;
    }
    const DEVICE_COMMON section = *m_common;
    const DEVICE_EXT_TW2200 sectionExt = m_ext;
    *m_common = head2;
    m_common->SetRecordedChannels(section.GetRecordedChannels());
    m_common->SetSampleCount(section.GetSampleCount());
    m_ext = ext2;
    TakeRecordFileFields(sectionExt);
    // The data section knows the recording's period (a device head written
    // by an older save may not).
    if (section.GetSamplingPeriod() > 0)
        SetRecordPeriod(section.GetSamplingPeriod());
    SetChDataIndex();
    return true;
}

CAmp* CDevTW2200::MakeChannelOfRecord(int ch, const AMP_INF& inf)
{
    CAmp* amp = CreateAmp(CAmpTW2200General::INPUT_UNREAD, ch);
    if (!amp)
        return nullptr;
    // The channel's windows ask it how its device was opened: a recording's
    // channel keeps only its display settings editable and reads no values.
    amp->SetOpenMode(m_openMode);
    // A channel takes a record only over its own input type.
    if (auto* tw = dynamic_cast<CAmpTW2200General*>(amp))
        tw->SetInputType(inf.GetAmpType());
    amp->SetAmpInf(inf);
    return amp;
}

void CDevTW2200::TakeRecordFileFields(const DEVICE_EXT_TW2200& fromFile)
{
    for (size_t off : {DEVICE_EXT_TW2200::kRecordCount, DEVICE_EXT_TW2200::kStartTime,
                       DEVICE_EXT_TW2200::kStartTime + 4, DEVICE_EXT_TW2200::kEndTime, DEVICE_EXT_TW2200::kEndTime + 4,
                       DEVICE_EXT_TW2200::kRingFlag, DEVICE_EXT_TW2200::kRingStartRecord,
                       DEVICE_EXT_TW2200::kRingOldestRecord, DEVICE_EXT_TW2200::kRingRecordCount})
        m_ext.SetI32(off, fromFile.I32(off));
    m_ext.SetI64(DEVICE_EXT_TW2200::kRingSampleCount, fromFile.I64(DEVICE_EXT_TW2200::kRingSampleCount));
}

// ---- identity and settings ----

std::string CDevTW2200::GetDevAddrStr()
{
    char text[32] = {};
    switch (m_kind) {
    case 0:
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", m_addressNo & 0xFF, (m_addressNo >> 8) & 0xFF,
                      (m_addressNo >> 16) & 0xFF, m_addressNo >> 24);
        return text;
    case 1: std::snprintf(text, sizeof text, "COM%u", m_addressNo); return text;
    case 2: std::snprintf(text, sizeof text, "USB [%u]", m_addressNo); return text;
    case 3: return "IEEE1394";
    case 4: return "PCI";
    case 5: return "PCMCIA";
    default: return {};
    }
}

void CDevTW2200::SetRecordPeriod(uint32_t us)
{
    m_common->SetSamplingPeriod(us);
    m_common->SetHeaderSamplingRate(us);
    m_samplingRate = us;
    m_headerSamplingRate = us;
}

int CDevTW2200::SetRecordMode(int mode)
{
    if (mode != 1 && mode != 2)
        return 0;
    m_recordMode = mode;
    return 1;
}

int CDevTW2200::GetDevSetupInf(void* setup)
{
    if (!setup)
        return 0;
    const size_t size = size_t(m_model.deviceExtSize);
    std::unique_lock reading(m_setupLock, std::try_to_lock);
    std::lock_guard last(m_lastSetupLock);
    if (!reading.owns_lock()) {
        // The worker is reading the instrument: the block stands as it was
        // before the read began until the read has ended.
        if (m_lastSetup.size() != size)
            return 0;
        std::memcpy(setup, m_lastSetup.data(), size);
        return int(size);
    }
    // A live instrument's recording conditions are the device's own; an
    // analysed recording keeps the ones its file holds. The device's record
    // takes them too (a saved or rescued recording carries them), under the
    // record file's lock: the run's writer counts its records in the same
    // record, and the worker copies it under the lock.
    DEVICE_EXT_TW2200 block;
    {
        std::lock_guard file(m_recordFileLock);
        if (!m_model.IsTW2200() && GetOpenMode() != 2)
            PutBodyConditions(m_ext);
        block = m_ext;
        // A PC run's interval is the run's, never the instrument's own: the
        // individual one it set aside is what a project keeps and sends.
        if (m_individualSetAside) {
            block.SetI32(DEVICE_EXT_TW2200::kFixedInterval, m_individualOn);
            block.SetI32(m_model.IsTW2200() ? DEVICE_EXT_TW2200::kScanInterval2200
                                            : DEVICE_EXT_TW2200::kScanInterval8400,
                         m_individualValue);
        }
    }
    std::memcpy(setup, block.data(), size);
    m_lastSetup.assign(block.data(), block.data() + size);
    return int(size);
}

uint32_t CDevTW2200::GetMaxSamplingRate()
{
    // While the worker reads the instrument's settings into the device the
    // answer is the one from before the read, as for the setup block.
    std::unique_lock reading(m_setupLock, std::try_to_lock);
    if (!reading.owns_lock()) {
        const uint32_t last = m_lastMaxSamplingRate.load();
        return last != 0 ? last : ShortestInterval(0, 0);
    }
    int32_t fixed = 0, adTime = 0;
    {
        // The worker sets the instrument's own interval aside for a run and
        // back after it while the windows ask.
        std::lock_guard file(m_recordFileLock);
        fixed = m_ext.I32(DEVICE_EXT_TW2200::kFixedInterval);
        adTime = m_ext.I32(DEVICE_EXT_TW2200::kAdTimeCode);
    }
    const uint32_t shortest = ShortestInterval(fixed, adTime);
    m_lastMaxSamplingRate = shortest;
    return shortest;
}

uint32_t CDevTW2200::ShortestInterval(int32_t fixed, int32_t adTime) const
{
    if (fixed != 0)
        return 1;
    // The minimum scan interval by the A/D time code.
    switch (adTime) {
    case 1:
    case 2: return 500000;
    case 3: return 2000000;
    default: return m_model.IsTW2200() ? 100000 : 10000;
    }
}

int CDevTW2200::SetSamplingRate(uint32_t rate)
{
    if (rate != 0 && rate < GetMaxSamplingRate())
        return 0;
    m_generalSampleTime = rate;
    return 1;
}

int CDevTW2200::UpdateData()
{
    if (!m_reader)
        return 0;
    int64_t held = 0;
    {
        std::lock_guard lock(m_recordFileLock);
        held = m_common->GetSampleCount();
    }
    if (held > 0)
        SendMessageToApp(kNoticeDataArrival, 0);
    return 1;
}

int64_t CDevTW2200::GetSampleCount()
{
    int64_t n = 0;
    {
        platform::Lock lock(m_sampleLock);
        n = m_sampleCount;
    }
    if (m_openMode == 2 && n > 0 && m_reader) {
        const uint32_t fileRate = m_reader->GetViewSamplingRate();
        if (m_generalSampleTime > 0 && fileRate > 0)
            return int64_t(std::min(double(n - 1) * (double(m_generalSampleTime) / fileRate) + 1.0001, 9.2e18));
    }
    return n;
}

int64_t CDevTW2200::GetSpannedSampleCount()
{
    const int64_t n = GetSampleCount();
    // An analysed recording is counted by time already; a ring keeps its
    // last samples only.
    if (m_openMode != 1 || n <= 0 || !m_reader)
        return n;
    std::lock_guard lock(m_recordFileLock);
    if (m_reader->IsRingMode())
        return n;
    return std::max(n, m_reader->GetVirtualSampleCount());
}

// ---- reading values ----

void CDevTW2200::SetChDataIndex()
{
    // The values of a line are those of the record file's channel table.
    CFileTW2200* file = m_reader ? m_reader.get() : m_writer.get();
    if (!file || file->GetChannelPerRecode() == 0) {
        CDevice::SetChDataIndex();
        return;
    }
    m_dataChannels.clear();
    m_chDataIndex.assign(m_amps.size(), 0);
    for (int c = 0; c < file->GetChannelPerRecode(); ++c) {
        const int ch = file->GetChannelNumber(c);
        if (ch >= 1 && size_t(ch) <= m_amps.size())
            m_chDataIndex[size_t(ch - 1)] = int32_t(m_dataChannels.size());
        m_dataChannels.push_back(ch);
    }
}

template <typename Visit>
int CDevTW2200::WalkFileGrid(CFileTW2200* file, int64_t start, int count, uint32_t interval, Visit&& visit)
{
    if (!file || !file->IsOpen())
        return 0;
    uint32_t us = interval ? interval : file->GetViewSamplingRate();
    if (us == 0)
        return 0;
    const double d = TicksOfUs(us);
    // Grid point p lies p intervals after the recording's start, counted from
    // the start whatever the read began with: a sample position shows one
    // sample in every read that holds it. (Ticks are whole: a point counted
    // on from another could fall a tick apart from the same point counted
    // from the start.)
    const DATE_TIME fileStart = file->GetStartTime();
    auto gridPoint = [&](int64_t p) { return AddTicks(fileStart, double(p) * d, m_model); };
    DATE_TIME gridStart;
    m_list.Clear();
    if (start >= 0) {
        if (count <= 0)
            return 0;
        gridStart = gridPoint(start);
        const DATE_TIME gridEnd = gridPoint(start + count - 1);
        // From the start of the record holding the grid start, so that the
        // sample shown at the grid start (the one at or before it) is there.
        DATE_TIME from = gridStart;
        if (const int32_t r = file->SearchData(gridStart)) {
            CFileRecordTW2200 rec;
            if (file->ReadRecord(r, &rec))
                from = rec.GetTime();
        }
        file->ReadData(from, gridEnd, &m_list);
    } else {
        if (count <= 0)
            return 0;
        file->ReadData(&m_list);
        // The last count grid points end at the last sample.
        const DATE_TIME back = AddTicks(file->GetEndTime(), -double(count - 1) * d, m_model);
        gridStart = CompareDateTime(file->GetStartTime(), back) > 0 ? back : file->GetStartTime();
        if (m_list.GetCount() > 0 && CompareDateTime(gridStart, m_list.GetStartTime()) > 0)
            gridStart = m_list.GetStartTime();
    }
    if (m_list.GetCount() == 0)
        return 0;
    const DATE_TIME fileEnd = file->GetEndTime();
    UNEVEN_DATA0 held;
    bool holding = false;
    DATE_TIME next;
    int64_t position = 0;
    int copied = 0;
    for (int k = 0; k < count; ++k) {
        const DATE_TIME t = start >= 0 ? gridPoint(start + k) : AddTicks(gridStart, double(k) * d, m_model);
        // No point after the recording's last sample: a read running past it
        // gives the points up to there, not the last sample held on (the
        // last one held has no next sample to stop at).
        if (CompareDateTime(t, fileEnd) < 0)
            break;
        if (!holding || CompareDateTime(t, next) <= 0) {
            if (!m_list.GetData(t, held, next, position)) {
                // Past the last sample read, which is every sample up to the
                // grid's end: while the recording goes on the point still
                // shows that sample (reads ending elsewhere show it there too).
                const int64_t last = m_list.GetCount() - 1;
                if (CompareDateTime(t, m_list.GetEndTime()) >= 0 || CompareDateTime(t, fileEnd) < 0 ||
                    !m_list.GetData(last, held))
                    break;
                position = last;
                next = {INT32_MAX, INT32_MAX};
            }
            holding = true;
        }
        visit(k, position, held);
        ++copied;
    }
    return copied;
}

int CDevTW2200::ReadFileSamples(CFileTW2200* file, int64_t start, int count, int16_t* buffer, uint32_t interval)
{
    if (!buffer)
        return 0;
    const int channels = file ? file->GetChannelPerRecode() : 0;
    return WalkFileGrid(file, start, count, interval, [&](int k, int64_t, const UNEVEN_DATA0& held) {
        std::memcpy(buffer + size_t(k) * size_t(channels), held.values, size_t(channels) * sizeof(int16_t));
    });
}

int CDevTW2200::ReadMeasuredFlags(int64_t pos, int count, uint8_t* measured)
{
    if (pos < 0 || count <= 0 || !measured)
        return 0;
    // A point shows a sample of its own when the sample it shows is not
    // the one the point before it showed already: the time grid holds a
    // sample over the points of a gap.
    const int64_t from = pos > 0 ? pos - 1 : 0;
    const int lead = int(pos - from);
    int64_t previous = -1;
    int got = 0;
    {
        std::lock_guard lock(m_recordFileLock);
        got = WalkFileGrid(m_reader.get(), from, count + lead, 0, [&](int k, int64_t index, const UNEVEN_DATA0&) {
            if (k >= lead)
                measured[k - lead] = index != previous ? 1 : 0;
            previous = index;
        });
    }
    return std::max(0, got - lead);
}

int CDevTW2200::Read(int64_t pos, int count, int16_t* out, int)
{
    int got = 0;
    {
        // The worker appends to the file under the same lock: the header the
        // reader shares with the writer (end time, sample count) is whole.
        std::lock_guard lock(m_recordFileLock);
        got = ReadFileSamples(m_reader.get(), pos, count, out, 0);
    }
    // The newest line read goes to the channels of a live device (an
    // analysed recording has no alarms to raise, and its reader runs on a
    // thread of its own).
    const int stride = m_reader ? m_reader->GetChannelPerRecode() : 0;
    if (got > 0 && out && stride > 0 && m_openMode == 1)
        DoRelatedAmp(out + size_t(got - 1) * size_t(stride), true);
    return got;
}

double CDevTW2200::Calc(int ch, int32_t raw, int* status)
{
    if (ch < 1 || ch > GetAmpNum() || !GetAmpPtr(ch)) {
        if (status)
            *status = 0;
        return 0.0;
    }
    CAmp* amp = GetAmpPtr(ch);
    if (status) {
        switch (raw) {
        case -32768: *status = 4; break;
        case -32767: *status = 1; break;
        case -32766: *status = 2; break;
        case -32765: *status = 3; break;
        default: *status = 0; break;
        }
        if (amp->GetAmpType() == 8)
            *status = 0;
    }
    return amp->Calc(raw);
}

int CDevTW2200::ReadPhysical(const int16_t* raw, float* out, int mode)
{
    if (!raw || !out)
        return 0;
    const int per = (mode == 2 && m_common->GetDataFormat() == 1) ? 2 : 1;
    int n = 0;
    for (int i = 0; i < GetDataChannelCount(); ++i) {
        const int ch = GetDataChannel(i);
        for (int k = 0; k < per; ++k, ++n)
            out[n] = float(Calc(ch, int32_t(raw[n]), nullptr));
    }
    return n;
}

int CDevTW2200::ReadPhysical(int64_t pos, int count, float* out, int mode)
{
    if (!out || count <= 0 || !m_reader)
        return 0;
    const int channels = std::max(m_reader->GetChannelPerRecode(), 1);
    std::vector<int16_t> raw(size_t(count) * size_t(channels) * (mode == 2 ? 2 : 1));
    const int got = Read(pos, count, raw.data(), mode);
    for (int i = 0; i < got; ++i)
        ReadPhysical(raw.data() + size_t(i) * size_t(channels), out + size_t(i) * size_t(channels), mode);
    return got;
}

// ---- saving ----

int CDevTW2200::Save(CFileEx& out, int64_t start, int64_t end, int32_t index)
{
    // A range over every sample (a rescued recording is saved with one) is
    // the whole recording, copied record for record as the end of a run
    // saves it.
    if (start <= 0 && end > 0 && end >= GetSampleCount()) {
        start = 0;
        end = 0;
    }
    // The device's own header records stay as they are: a window's reader
    // may be reading them meanwhile. The header saved is a copy.
    DEVICE_COMMON work = *m_common;
    int result = 0;

    DEVICE_COMMON sourceCommon;
    DEVICE_EXT_TW2200 sourceExt;
    CFileTW2200 source(nullptr, &sourceCommon, &sourceExt, m_model);
    std::unique_ptr<CFileEx> sectionFile;
    // A device that reads no file of its own saves the temporary record
    // file remembered for the index.
    std::string tmpName = m_tmpRecFileName;
    if (tmpName.empty() && !(m_analyzeFile && m_analyzeSection >= 0))
        GetTempFile(tmpName, index);
    if (!tmpName.empty()) {
        if (source.Open(tmpName.c_str(), 1, 2) != 0) {
            PutErrorLog("CDevTW2200.Save():Open Temporary File Error\n");
            return 0;
        }
    } else if (m_analyzeFile && m_analyzeSection >= 0) {
        // The file the device reads, not its name: a converted file is
        // removed once the window has opened it.
        sectionFile = std::make_unique<CFileEx>();
        if (!sectionFile->Reopen(*m_analyzeFile, CFileEx::modeRead) ||
            sectionFile->Seek(m_analyzeSection, 0) != m_analyzeSection)
            return 0;
        source.SetFileObject(sectionFile.get());
    } else {
        return 0;
    }
    if (source.ReadHeader(true) != 0) {
        PutErrorLog("CDevTW2200.Save():%s\n", source.GetErrorText().c_str());
        return 0;
    }
    const int64_t count = end <= 0 ? source.GetSamplePoint() : end - start + 1;
    // The device's sampling period is that of the data it saves.
    if (source.GetSamplingRate() > 0) {
        m_samplingRate = source.GetSamplingRate();
        m_headerSamplingRate = source.GetSamplingRate();
    }
    // A whole recording begins with its first sample and ends with its last:
    // the device's clock at the start of monitoring, or of the run before the
    // instrument's first scan, is not when the recording began.
    if (end <= 0 && !source.IsRingMode() && source.GetSamplePoint() > 0) {
        work.SetRecStartTime(DeviceTimeOf(source.GetStartTime()));
        work.SetRecEndTime(DeviceTimeOf(source.GetEndTime()));
    }
    DEVICE_EXT_TW2200 ext;
    {
        std::lock_guard file(m_recordFileLock);
        ext = m_ext;
    }
    if (SaveHeader(out.GetFileHandle(), &work, start, count, index, ext.data(), m_model.deviceExtSize))
        result = SaveSection(out, source, work, start, end, index);
    if (result)
        SendProgressMsg(100, 100);
    return result;
}

DEVICE_TIME CDevTW2200::DeviceTimeOf(const DATE_TIME& t) const
{
    DATE_TIME_FIELDS f;
    DEVICE_TIME out;
    if (!SplitDateTime(t.time, t.day, f, m_model))
        return out;
    out.year = f.year;
    out.month = f.month;
    out.day = f.day;
    out.hour = f.hour;
    out.minute = f.minute;
    out.second = f.second;
    out.microsecond = int32_t(int64_t(f.fraction) * 1000000 / std::max<int64_t>(m_model.ticksPerSecond, 1));
    return out;
}

int CDevTW2200::SaveSection(CFileEx& out, CFileTW2200& source, DEVICE_COMMON& work, int64_t start, int64_t end,
                            int32_t index)
{
    const int64_t pos = out.GetPosition();
    if (pos < 0) {
        PutErrorLog("CDevTW2200.Save():Get Data Position\n");
        return 0;
    }
    uint8_t head[20] = {};
    char tag[16] = {};
    std::snprintf(tag, sizeof tag, "%s%04d", "//DATA-", int(index + 1) % 10000);
    std::memcpy(head, tag, std::min<size_t>(std::strlen(tag), 12));
    platform::PutI64LE(head + 12, int64_t(std::strlen(tag)));
    if (out.Write(head, 20) != 20) {
        PutErrorLog("CDevTW2200.Save():Data Tag Write Error\n");
        return 0;
    }
    DEVICE_EXT_TW2200 ext = m_ext;
    for (size_t off : {DEVICE_EXT_TW2200::kRecordCount, DEVICE_EXT_TW2200::kRingFlag,
                       DEVICE_EXT_TW2200::kRingStartRecord, DEVICE_EXT_TW2200::kRingRecordCount})
        ext.SetI32(off, 0);
    ext.SetI32(DEVICE_EXT_TW2200::kRingOldestRecord, 1);
    ext.SetI64(DEVICE_EXT_TW2200::kRingSampleCount, 0);
    work.SetSampleCount(0);
    work.SetDataType(source.GetSampleDataSize() == 2 ? 1 : work.GetDataType());
    work.SetSamplingPeriod(source.GetSamplingRate());
    CFileTW2200 section(&out, &work, &ext, m_model);
    section.CopyChannels(source);
    if (section.WriteHeader() != 0)
        return 0;

    const double v = TicksOfUs(source.GetViewSamplingRate());
    if (end <= 0 && !source.IsRingMode()) {
        if (!section.WriteAllRecord(source))
            return 0;
    } else {
        DATE_TIME from, to;
        if (end <= 0) { // the ring: its last ring sample count of samples
            const int64_t n = std::max<int64_t>(source.GetRingSampleCount(), 1);
            to = source.GetEndTime();
            from = AddTicks(to, -double(n - 1) * v, m_model);
            if (CompareDateTime(from, source.GetStartTime()) > 0) // not before the first sample
                from = source.GetStartTime();
        } else { // a range, in the framework's sample numbers
            const double scale = source.GetSamplingRate() && m_generalSampleTime
                                     ? double(m_generalSampleTime) / source.GetSamplingRate()
                                     : 1.0;
            const int64_t first = std::max<int64_t>(0, int64_t(double(start - 1) * scale + 1));
            const int64_t last = std::max<int64_t>(first, int64_t(double(end - 1) * scale + 1));
            from = AddTicks(source.GetStartTime(), double(first) * v, m_model);
            to = AddTicks(from, double(last - first) * v, m_model);
        }
        // A range starts with the sample shown at its start: the one at the
        // start time or the one before it, stamped with the start time.
        DATE_TIME readFrom = from;
        if (end > 0) {
            CFileRecordTW2200 rec;
            if (const int32_t r = source.SearchData(from); r && source.ReadRecord(r, &rec))
                readFrom = rec.GetTime();
        }
        CDataList list;
        source.ReadData(readFrom, to, &list);
        std::vector<UNEVEN_DATA0> samples;
        UNEVEN_DATA0 first;
        bool haveFirst = false;
        for (int64_t i = 0; i < list.GetCount(); ++i) {
            UNEVEN_DATA0 s;
            list.GetData(i, s);
            if (end > 0 && CompareDateTime({s.time, s.day}, from) >= 0) { // at or before the start
                first = {from.time, from.day, s.values};
                haveFirst = true;
                continue;
            }
            if (haveFirst) {
                samples.push_back(first);
                haveFirst = false;
            }
            samples.push_back(s);
        }
        if (haveFirst)
            samples.push_back(first);
        for (size_t i = 0; i < samples.size(); i += 256)
            section.WriteData(samples.data() + i, int(std::min<size_t>(256, samples.size() - i)));
        section.DisableRingMode();
    }
    if (section.HasWriteError() || section.WriteHeader() != 0)
        return 0;
    return out.Seek(0, 2) >= 0 ? 1 : 0;
}

// ---- status and settings of the extension record ----

int CDevTW2200::IsStatusMeasure() { return GetDeviceStatus() != 0 || GetRecState() != 0 ? 1 : 0; }

int CDevTW2200::IsStatusEditable()
{
    return GetDeviceStatus() == 0 && GetRecState() == 0 && m_openMode != 2 && GetMonitorFlag() == 0 ? 1 : 0;
}

void CDevTW2200::ClearRecordStatus()
{
    SetDeviceStatus(0);
    SetRecState(0);
}

void CDevTW2200::GetDeviceSamplingTime(MONITOR_SAMPLING& sampling)
{
    const int32_t ms = GetUseScanInterval(true);
    sampling.time = ms * 1000;
    sampling.unit = ms < 1000 ? 1 : 2;
}

void CDevTW2200::SetMemoryFileSize(int32_t v)
{
    m_ext.SetI32(DEVICE_EXT_TW2200::kMemoryFileSize, std::max(v, 5));
}

int32_t CDevTW2200::GetUseScanInterval(bool multi)
{
    if (!m_model.IsTW2200()) {
        if (multi && m_recordMode == 1 && m_ext.U8(DEVICE_EXT_TW2200::kMultiScan)) {
            int32_t smallest = INT32_MAX;
            for (int g = 0; g < 3; ++g)
                smallest = std::min(smallest, std::max(1, m_ext.I32(DEVICE_EXT_TW2200::kGroupInterval + size_t(g) * 4)));
            return smallest * 10;
        }
        if (m_ext.I32(DEVICE_EXT_TW2200::kFixedInterval))
            return m_ext.I32(DEVICE_EXT_TW2200::kScanInterval8400) * 10;
    } else if (m_ext.I32(DEVICE_EXT_TW2200::kFixedInterval)) {
        return m_ext.I32(DEVICE_EXT_TW2200::kScanInterval2200) * 100;
    }
    return int32_t(m_generalSampleTime / 1000);
}

void CDevTW2200::SetScanInterval_TW8(int32_t v)
{
    if (m_ext.I32(DEVICE_EXT_TW2200::kScanInterval8400) == v)
        return;
    m_ext.SetI32(DEVICE_EXT_TW2200::kScanInterval8400, v);
    m_deviceAlreadySet = 0;
    m_deviceScanTime = uint32_t(std::max(v, 0)) * 10000u;
}

void CDevTW2200::SetScanInterval(int32_t v)
{
    if (m_ext.I32(DEVICE_EXT_TW2200::kScanInterval2200) == v)
        return;
    m_ext.SetI32(DEVICE_EXT_TW2200::kScanInterval2200, v);
    m_deviceAlreadySet = 0;
    // Tenths of a second in microseconds, held within 32 bits.
    m_deviceScanTime = uint32_t(std::clamp<int64_t>(int64_t(v) * 100000, 0, UINT32_MAX));
}

double CDevTW2200::GetScanIntervalForApplication(int32_t code) const
{
    return ScanIntervalForRate(m_generalSampleTime, code);
}

double CDevTW2200::ScanIntervalForRate(uint32_t rateUs, int32_t code) const
{
    const double least = GetScanIntervalMin(code);
    const double most = m_model.IsTW2200() ? 3600.0 : 300.0;
    // Whole steps of the series' scan interval: a TW8400 scans at any
    // hundredth of a second.
    const uint32_t stepUs = m_model.IsTW2200() ? 100000u : 10000u;
    double t = double(rateUs / stepUs) * stepUs / 1e6;
    t = std::clamp(t, least, most);
    if ((code == 1 || code == 2) && t < 1.0)
        t = least;
    return t;
}

uint32_t CDevTW2200::ChkSamplingRate(uint32_t rate)
{
    return uint32_t(std::llround(ScanIntervalForRate(rate, GetScanIntervalKind()) * 1e6));
}

double CDevTW2200::GetScanIntervalMin(int32_t code) const
{
    switch (code) {
    case 0: return m_model.IsTW2200() ? 0.1 : 0.01;
    case 1:
    case 2: return 0.5;
    case 3: return 2.0;
    default: return m_model.IsTW2200() ? 0.1 : 0.0;
    }
}

void CDevTW2200::SetDeviceComment(const char* text)
{
    m_deviceAlreadySet = 0;
    SetDevComment(text ? text : "");
    // At most 31 bytes and a zero, never half a double-byte character.
    uint8_t field[32] = {};
    platform::PutCp932Field(field, sizeof field, text ? text : "");
    m_ext.SetBytes(DEVICE_EXT_TW2200::kCommentCopy, field, 32);
}

void CDevTW2200::SetScanIntervalKind(int32_t code)
{
    if (m_ext.I32(DEVICE_EXT_TW2200::kAdTimeCode) == code)
        return;
    m_ext.SetI32(DEVICE_EXT_TW2200::kAdTimeCode, code);
    m_deviceAlreadySet = 0;
}

void CDevTW2200::SetBodyFileName(const std::string& name)
{
    std::vector<uint8_t> field(size_t(std::max(m_model.bodyFileNameBytes, 1)));
    platform::PutCp932Field(field.data(), field.size(), name);
    m_ext.SetBytes(DEVICE_EXT_TW2200::kBodyFileName, field.data(), field.size());
}

void CDevTW2200::SetMScanIntervalCheck(int32_t on)
{
    SetScanMode(on ? 1 : 0);
    if (!on)
        return;
    if (m_settings.intervalKind == 2)
        m_settings.intervalKind = 1;
    if (GetIntervalMode() == 2)
        SetIntervalMode(1);
}

int32_t CDevTW2200::GetMScanAdTime(int group) const
{
    return group >= 0 && group < TW8400_DEVICE_SETTINGS::kGroups ? m_settings.group[group].flag : 0;
}

void CDevTW2200::SetMScanAdTime(int group, int32_t code)
{
    if (group < 0 || group >= TW8400_DEVICE_SETTINGS::kGroups)
        return;
    // The instrument is sent the group's flag; the saved record keeps the code too.
    if (m_settings.group[group].flag != code)
        m_deviceAlreadySet = 0;
    m_settings.group[group].flag = code;
    m_ext.SetI32(DEVICE_EXT_TW2200::kGroupAdTime + 4 * size_t(group), code);
}

int32_t CDevTW2200::GetEnableScannerCount() const
{
    int32_t units = 0;
    for (int32_t unit = 1; unit <= GetScannerNum(); ++unit)
        units += IsScannerUsable(unit) ? 1 : 0;
    return units;
}

int64_t CDevTW2200::CalcMaxLengthPerCH(int64_t size, int64_t channels)
{
    if (size <= 4 || channels < 0)
        return 0;
    return ((size - 4) * 1024) / (2 * channels + 6);
}

std::string CDevTW2200::GetBodyFileName() const
{
    char name[128] = {};
    m_ext.GetBytes(DEVICE_EXT_TW2200::kBodyFileName, name, size_t(std::min(m_model.bodyFileNameBytes, 127)));
    return platform::Cp932ToUtf8(name);
}

int CDevTW2200::CheckRDFileName(const std::string& name, std::string& out) const
{
    return CheckFileName(name, out, false);
}

int CDevTW2200::CheckRDFileNameTW8(const std::string& name, std::string& out) const
{
    return CheckFileName(name, out, true);
}

int CDevTW2200::CheckFileName(const std::string& name, std::string& out, bool doubleByte) const
{
    // The instrument's rules apply to its own bytes (CP932).
    std::string text = platform::Utf8ToCp932(name);
    const size_t b = text.find_first_not_of(" \t");
    const size_t e = text.find_last_not_of(" \t");
    text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && i + 1 < text.size())
            ++i; // the trail byte is no character of its own
        else if (c >= 'a' && c <= 'z')
            text[i] = char(c - 'a' + 'A');
    }
    if (text.empty() || text.size() > size_t(m_model.bodyFileNameChars)) {
        out = GetBodyFileName();
        return 255;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (doubleByte && lead && i + 1 < text.size()) {
            ++i;
            continue;
        }
        const bool ok = c >= 0x20 && c <= 0x5F &&
                        ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr(" !#$%&-?_@", int(c)));
        if (!ok) {
            out = GetBodyFileName();
            return 254;
        }
    }
    out = platform::Cp932ToUtf8(text);
    return out == name ? 0 : 1;
}
