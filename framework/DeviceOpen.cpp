// CDevice: opening and closing, the connection, the settings windows and the
// recently used connections kept in the INI file.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "framework/Amp.h"
#include "framework/DevConnect.h"
#include "framework/Device.h"
#include "framework/RingRecBuff.h"
#include "framework/Settings.h"
#include "framework/dialogs/DevSetDlg.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace {

// A null section and an empty one both select the fallback, so callers can pass either to get the
// standard section.
const char* SectionOr(const char* section, const char* fallback)
{
    return section && *section ? section : fallback;
}

// A stored count outside 1 to 99 is replaced by 20, not clamped to the nearest bound: 0 and 150
// both give 20. The loops over the address keys take their upper limit from here.
int ReadRecentCount(const std::string& section)
{
    const int32_t n = platform::ProfileGetInt(section, "RECENT_ADDR_NUM", 20, GetIniFileName());
    return n >= 1 && n <= 99 ? n : 20;
}

// Positions count from 1, and position 1 holds the most recent address (SetLastConnectAddr writes
// it there).
std::string AddressKey(int position)
{
    char key[40];
    std::snprintf(key, sizeof key, "%s%d", "DEVICE_ADDRESS_", position);
    return key;
}

// The IPv4 value of a dotted address in network byte order (first octet in
// the lowest byte); 0xFFFFFFFF when the text is not one.
uint32_t ParseIpv4(const char* text)
{
    if (!text)
        return 0xFFFFFFFFu;
    uint32_t value = 0;
    const char* p = text;
    const char* end = text + std::strlen(text);
    for (int octet = 0; octet < 4; ++octet) {
        unsigned part = 0;
        auto [next, ec] = std::from_chars(p, end, part);
        if (ec != std::errc() || part > 255)
            return 0xFFFFFFFFu;
        value |= uint32_t(part) << (8 * octet);
        p = next;
        if (octet < 3) {
            if (p == end || *p != '.')
                return 0xFFFFFFFFu;
            ++p;
        }
    }
    // Text left over behind the fourth octet, such as a port suffix, makes the whole address
    // invalid.
    return p == end ? value : 0xFFFFFFFFu;
}

// The number after the first three characters of a port name ("COM12" -> 12).
uint32_t ParsePortNumber(const char* port)
{
    // A null name or one of three characters or fewer has no number behind its prefix and counts
    // as port 0.
    if (!port || std::strlen(port) <= 3)
        return 0;
    const char* p = port + 3;
    int32_t n = 0;
    // Reading stops at the first character that is not a digit, so a trailing colon as in "COM12:"
    // still gives 12. If no number starts there the result is 0.
    auto [next, ec] = std::from_chars(p, p + std::strlen(p), n);
    return ec == std::errc() ? uint32_t(n) : 0;
}

} // namespace

// ---- the opens ----

int CDevice::Open(tConnectInf inf, int index, platform::MessageTarget* owner, uint32_t msg)
{
    // Picks the open that fits the kind of connection; a LAN connection goes on with port 0. A
    // kind other than LAN or serial returns 0 before anything of the device is changed.
    switch (inf.GetKind()) {
    case tConnectInf::kLan: {
        const std::string address = inf.GetText();
        return Open(address.c_str(), 0, index, owner, msg);
    }
    case tConnectInf::kSerial: {
        const std::string port = inf.GetText();
        return Open(port.c_str(), index, owner, msg);
    }
    default:
        return 0;
    }
}

// Interface type 0. OpenMeasure prepares buffers, record file and events, then ConnectForOpen
// makes the connection and starts the worker. When the second step fails the result is 0, but
// m_open is still 1 from the first: the events and the temporary file stay until Close or the next
// measure-mode open, which closes first.
int CDevice::Open(const char* address, int port, int index, platform::MessageTarget* owner, uint32_t msg)
{
    if (!OpenMeasure(index, owner, msg, 0))
        return 0;
    // Must follow OpenMeasure, which closes a device still open and fills the common record with
    // its starting values.
    m_common->SetInterfaceAddress(ParseIpv4(address));
    {
        platform::Lock lock(m_commonLock);
        m_common->SetComment(address ? address : "");
    }
    if (!ConnectForOpen(0, address, port))
        return 0;
    // Stored only after connecting succeeded, so an address that could not be reached does not
    // push others down the recent list.
    SetLastConnectAddr(GetDevAddrStr().c_str(), nullptr);
    return 1;
}

// Interface type 1, with the same two steps as the LAN open. The port's number takes the place of
// the IPv4 value as interface address, and the full name is kept in m_portName and as the comment.
int CDevice::Open(const char* port, int index, platform::MessageTarget* owner, uint32_t msg)
{
    if (!OpenMeasure(index, owner, msg, 1))
        return 0;
    m_common->SetInterfaceAddress(ParsePortNumber(port));
    m_portName = port ? port : "";
    {
        platform::Lock lock(m_commonLock);
        m_common->SetComment(m_portName);
    }
    if (!ConnectForOpen(1, port, 0))
        return 0;
    SetLastConnectComPort(GetDevAddrStr().c_str(), nullptr);
    return 1;
}

// Interface type 3 has no address; ConnectForOpen reaches the Connect() without arguments, which
// opens no link.
int CDevice::Open(int index, platform::MessageTarget* owner, uint32_t msg)
{
    return OpenMeasure(index, owner, msg, 3) && ConnectForOpen(3, nullptr, 0);
}

// Type 2 for USB and 3 otherwise. Both take the default branch of ConnectForOpen, so the
// difference lives in the interface type stored in the common record.
int CDevice::Open(int index, platform::MessageTarget* owner, uint32_t msg, bool usb)
{
    const int type = usb ? 2 : 3;
    return OpenMeasure(index, owner, msg, type) && ConnectForOpen(type, nullptr, 0);
}

// Steps of a measure-mode open up to the connection.
int CDevice::OpenMeasure(int index, platform::MessageTarget* owner, uint32_t msg, int interfaceType)
{
    // Opening a device that is open would replace the events and buffers
    // under its running worker: close it first.
    if (m_open || m_worker.IsRunning())
        Close();
    m_index = index;
    // Cleared at the start so that a code found after a failed open belongs to this open and not
    // to an earlier one.
    SetLastError(0);
    m_inited = 0;
    // Must be set before OpenDataFile below, which creates the write handle on the strength of
    // mode 1.
    m_openMode = 1;
    m_owner = owner;
    m_noticeMsg = msg;
    // A device opened again after a Close needs its command buffers back.
    if (!m_cmdText)
        m_cmdText.reset(new char[kCommandTextCapacity + 1]());
    if (!m_answer)
        m_answer.reset(new char[kAnswerCapacity + 1]());
    if (!m_dataBuffer)
        m_dataBuffer.reset(new char[kDataBufferCapacity + 1]());
    if (!InitWorkBuffer(0))
        return 0;
    // m_amps holds raw pointers that the device owns. They are deleted before assign, which would
    // otherwise drop them and leak the channels. The new slots start out null, and a maximum of 0
    // or less gives no slots.
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
    m_amps.assign(size_t(m_maxAmpNum > 0 ? m_maxAmpNum : 0), nullptr);
    m_ampArray.assign(m_amps.size(), 0);
    m_recvTimeout = GetRecvTimeout(m_recvTimeout);
    ReadConfig(index);

    m_common->SetTagForIndex(index);
    m_common->SetLength(DEVICE_COMMON::kBodyLength);
    m_common->SetIndex(index);
    m_common->SetInterfaceType(interfaceType);
    m_common->SetDeviceType("");
    m_common->SetSerialNo("");
    m_common->SetByte104(0);
    m_common->SetWord116(0);
    // Data type 1 with data format 0 means 2 bytes a value with no doubling, as RecordLineBytes
    // counts them.
    m_common->SetDataType(1);
    m_common->SetDataFormat(0);
    m_common->SetWord128(1);
    m_common->SetRecordedChannels(0);

    // The handles are closed before the file of the previous name is removed and before
    // OpenDataFile stores new ones over them.
    CloseDataFile();
    if (!m_tmpRecFileName.empty())
        platform::RemoveFile(m_tmpRecFileName);
    m_tmpRecFileName = GetTmpRecFIleName(index);
    if (!OpenDataFile(m_tmpRecFileName.c_str())) {
        PutErrorLog("CDevice::Open(): Error End (Measure Mode)\n");
        Close();
        // CloseBase sets the last error to 0, so the code goes in after Close; the other way round
        // it would be lost.
        SetLastError(16);
        SendMessageToApp(uint32_t(-4), 16);
        return 0;
    }
    m_recStartPos = 0;
    // These events must exist before ConnectForOpen starts the worker. Close destroys them, so
    // each open makes its own.
    m_cmdEvent = std::make_unique<platform::Event>(true, false);
    m_event2 = std::make_unique<platform::Event>(true, false);
    m_ampEvent = std::make_unique<platform::Event>(true, false);
    SetDeviceStatus(0);
    // Set before there is a connection, so that a Close after a failed ConnectForOpen takes the
    // full path through the settings windows, the worker and the disconnect.
    m_open = 1;
    return 1;
}

// The connection and the worker of a measure-mode open.
int CDevice::ConnectForOpen(int interfaceType, const char* address, int port)
{
    int connected = 0;
    switch (interfaceType) {
    case 0: connected = Connect(address, port); break;
    case 1: connected = Connect(address); break;
    default: connected = Connect(); break;
    }
    if (!connected) {
        PutErrorLog("CDevice::Open(): Error End (Measure Mode)\n");
        SetLastError(1);
        SendMessageToApp(uint32_t(-4), 1);
        return 0;
    }
    // Created before the worker starts, since StopWorker signals it to end that worker.
    m_endEvent = std::make_unique<platform::Event>(true, false);
    // The thread works on this very object, so the device must outlive it; WaitForWorkerEnd is
    // there to hold back destruction until the thread is gone.
    if (!m_worker.Start([this] { return SendRecvThreadProc(this); }, platform::ThreadPriority::AboveNormal,
                        "device-worker")) {
        PutErrorLog("CDevice::Open(): Error End (Measure Mode)\n");
        // The connection made above is not undone here. m_connected stays 1 until Close reaches
        // Disconnect.
        SetLastError(28);
        SendMessageToApp(uint32_t(-4), 28);
        return 0;
    }
    m_open = 1;
    return 1;
}

void CDevice::OpenLogsForFile(int index)
{
    m_text2.clear();
    OpenLogs(index, false);
}

// Open mode 2, a saved measurement. This part resets flags, logs and channel slots; reading the
// file is left to OpenAnalyzeData, whose result is returned.
int CDevice::Open(CMeasureFile& file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t rate,
                  int64_t, int64_t)
{
    m_headerSamplingRate = rate;
    m_openMode = 2;
    m_index = index;
    m_inited = 0;
    m_keepTmpFile = 0;
    const std::string ini = GetIniFileName();
    const std::string useTmp =
        platform::ProfileGetString("FILE", "USE_ANALYZE_TMP", m_analyzeTmpFileUse ? "1" : "0", ini);
    if (!useTmp.empty())
        m_analyzeTmpFileUse = platform::ProfileGetInt("FILE", "USE_ANALYZE_TMP", 0, ini) != 0 ? 1 : 0;
    OpenLogsForFile(index);
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
    m_amps.assign(size_t(m_maxAmpNum > 0 ? m_maxAmpNum : 0), nullptr);
    m_ampArray.assign(m_amps.size(), 0);
    m_owner = owner;
    m_noticeMsg = msg;
    // A negative answer to the first progress message ends the open before anything of the file is
    // read.
    if (SendProgressMsg(0, 100) < 0)
        return 0;
    return OpenAnalyzeData(file, index);
}

// Open mode 3 works directly on a record file as a run left it. The header comes from LoadHeader,
// while the number of lines is worked out from the file's length, so a recording that was never
// finished can still be read.
int CDevice::Open(const char* file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t* rate)
{
    if (!PreOpen(file, index, owner, msg, rate))
        return 0;
    m_openMode = 3;
    m_index = index;
    m_inited = 0;
    m_keepTmpFile = 0;
    m_analyzeTmpFileUse = 1;
    OpenLogsForFile(index);
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
    // No slots are prepared here, unlike in the other opens: LoadHeader sizes m_amps by the
    // channel count it finds in the file.
    m_amps.clear();
    m_owner = owner;
    m_noticeMsg = msg;
    if (SendProgressMsg(0, 100) < 0)
        return 0;

    // From here the name of the temporary file is that of the recording itself, and CloseBase
    // removes the file of that name when it is neither kept nor modified. A failure that has to
    // close the device therefore goes through FailRepairOpen, not Close.
    m_tmpRecFileName = file ? file : "";
    std::string error;
    const platform::FileHandle h = OpenFileForRead(m_tmpRecFileName, &error);
    if (h == platform::kInvalidFile) {
        PutErrorLog("CDevice::Open():Open Read File Error: %s\n", error.c_str());
        return 0;
    }
    // Handed to the member before the checks that follow, so that CloseDataFile can release the
    // handle if one of them fails.
    m_recReadFile = h;
    const int64_t fileSize = platform::FileLength(h);
    if (fileSize < 0) {
        PutErrorLog("CDevice::Open():Open Read File Error: %s\n", platform::SystemErrorText(errno).c_str());
        return 0;
    }
    if (!LoadHeader(h, index)) {
        FailRepairOpen();
        return 0;
    }
    // Sized again because LoadHeader has replaced m_amps with as many slots as the file has
    // channel records.
    m_ampArray.assign(m_amps.size(), 0);
    m_headerSamplingRate = m_common->GetHeaderSamplingRate();
    if (rate)
        *rate = m_headerSamplingRate;
    // A ring position above 0 in the header marks the recording as a ring.
    const int64_t ringSize = m_common->GetRingPosition();
    if (ringSize > 0)
        m_ringRecord = 1;
    // LoadHeader leaves the file just behind the last channel record, and in a record file the
    // samples start right there. With no setup block and 4 channels that is 2,336 + 4 x 1,130 =
    // 6,856.
    m_recStartPos = platform::FilePosition(h);
    if (m_recStartPos < 0) {
        FailRepairOpen();
        return 0;
    }
    m_lineBytes = RecordLineBytes();
    // A header that claims more bytes than the file holds leaves no samples.
    const int64_t dataBytes = fileSize > m_recStartPos ? fileSize - m_recStartPos : 0;
    // A part line at the end is dropped by the division: 100,010 bytes in lines of 16 give 6,250
    // lines and leave 10 bytes unused. A line size of 0 gives no samples and avoids dividing by
    // zero.
    SetSampleCount(m_lineBytes > 0 ? dataBytes / m_lineBytes : 0);
    if (m_ringRecord) {
        platform::Lock lock(m_sampleLock);
        m_ringPosition = m_sampleCount;
    }
    if (!InitWorkBuffer(0)) {
        FailRepairOpen();
        return 0;
    }
    // Comes after the header and the work buffers, when the channels of the file are known.
    SetChDataIndex();
    m_open = 1;
    SetDeviceStatus(0);
    // Runs last, on a device already marked open; if it refuses, the whole open is undone.
    if (!PostOpen(file, index, owner, msg, rate)) {
        FailRepairOpen();
        return 0;
    }
    return 1;
}

// The file a repair open failed on is the only copy of a recording: Close
// must not delete it as a temporary file.
void CDevice::FailRepairOpen()
{
    m_tmpRecFileName.clear();
    Close();
}

// Bytes of one recorded line as the opens of a file compute them: a data type
// outside 0 to 4 counts 2 bytes a value.
int CDevice::RecordLineBytes()
{
    int size = 2;
    switch (m_common->GetDataType()) {
    case 0: size = 1; break;
    case 1: size = 2; break;
    case 2:
    case 3: size = 4; break;
    case 4: size = 8; break;
    default: break;
    }
    // The range check keeps the product within an int: 100,000 channels of 8 bytes, doubled, make
    // 1,600,000. As an example, 16 channels of type 2 in format 1 give 16 x 4 x 2 = 128 bytes. A
    // count of 0 also returns 0, so callers must not divide by the result unchecked.
    const int64_t channels = m_common->GetRecordedChannels();
    if (channels < 0 || channels > 100000)
        return 0; // not a count this record could hold
    int64_t bytes = channels * size;
    if (m_common->GetDataFormat() == 1)
        bytes *= 2;
    return int(bytes);
}

// ---- connection ----

int CDevice::Connect()
{
    if (m_connected)
        return 1;
    m_connected = 1;
    SetDeviceStatus(0);
    return 1;
}

int CDevice::Connect(const char* address, int port)
{
    if (m_connected)
        return 1;
    // The object survives Disconnect, which closes it without deleting it, and is used again by
    // the next connect.
    if (!m_connect)
        m_connect = std::make_unique<CDevConnect>();
    // The range is tested before the port is narrowed to 16 bits; 65,537 would otherwise quietly
    // become port 1.
    if (!address || port < 0 || port > 0xFFFF || !m_connect->Open(address, uint16_t(port), 0)) {
        SetLastError(1);
        PutErrorLog("CDevice::Connect(): Open Error -> return\n");
        return 0;
    }
    m_connected = 1;
    SetDeviceStatus(0);
    return 1;
}

int CDevice::Connect(const char* port)
{
    if (m_connected)
        return 1;
    if (!m_connect)
        m_connect = std::make_unique<CDevConnect>();
    if (!port || !m_connect->Open(port, 38400, 8, 0, 0, 2000, 0)) {
        SetLastError(1);
        PutErrorLog("CDevice::Connect(): Open Error -> return\n");
        return 0;
    }
    m_connected = 1;
    SetDeviceStatus(0);
    return 1;
}

// The flag is cleared before the link is closed, and a device that is not connected is left as it
// is. The result is 1 in both cases.
int CDevice::Disconnect()
{
    if (m_connected) {
        m_connected = 0;
        if (m_connect)
            m_connect->Close();
        SetDeviceStatus(-1);
    }
    return 1;
}

// ---- closing ----

int CDevice::Close()
{
    CloseBase();
    return 1;
}

void CDevice::CancelExchange()
{
    if (m_connect)
        m_connect->RecvCancel();
}

// Waits without an upper limit, in rounds of m_cmdWaitTimeout milliseconds, and logs after each
// round that ends with the thread still running.
void CDevice::WaitForWorkerEnd()
{
    while (m_worker.IsRunning()) {
        if (!m_worker.Join(uint32_t(m_cmdWaitTimeout)))
            PutErrorLog("CDevice: still waiting for the command worker to end\n");
    }
}

// Waits at most m_cmdWaitTimeout milliseconds and may return with the thread alive, after
// reporting error 34. The caller has to ask IsRunning again before it frees anything the worker
// uses.
void CDevice::StopWorker()
{
    if (!m_worker.IsRunning())
        return;
    // A running command sees the cancel flag and ends early; the stop command
    // and the end event end the worker once it is back in its wait.
    SetCancelFlg(1);
    SetCommand(-1, nullptr, 0, -1);
    if (m_endEvent)
        m_endEvent->Set();
    if (!m_worker.Join(uint32_t(m_cmdWaitTimeout))) {
        PutErrorLog("CDevice::Close(): the command worker did not end within %d ms\n", m_cmdWaitTimeout);
        SetLastError(34);
        SendMessageToApp(uint32_t(-4), 34);
    }
    SetCancelFlg(0);
}

// The order matters: first the exchange is broken off, then the windows go, then the worker is
// stopped, and only with the worker gone are connection, channels, events, files and buffers
// released. It also works on a device that is not open, as after an OpenMeasure that failed
// halfway, because each release copes with what is already empty.
void CDevice::CloseBase()
{
    // The exchange in progress ends now; the command it belongs to sees the
    // failure and returns, so the waits below are short.
    if (m_worker.IsRunning())
        CancelExchange();
    BusyCancel(0);
    SetLastError(0);
    m_inited = 0;
    if (m_open) {
        // Called with 0, so closing applies no pending settings. It comes before the dialog slots
        // are cleared because it still needs slot 0 to hide that window.
        if (m_settingTarget != 0)
            HideSetting(0);
        // Slot 0 is only forgotten here, while the dialog in slot 1 is destroyed and deleted by
        // the device.
        m_devSetDlg[0] = nullptr;
        if (m_devSetDlg[1]) {
            if (m_devSetDlg[1]->IsWindow())
                m_devSetDlg[1]->DestroyWindow();
            delete m_devSetDlg[1];
            m_devSetDlg[1] = nullptr;
        }
        StopWorker();
    } else {
        StopWorker(); // left running by an earlier Close
    }
    // A worker still inside a command keeps all it may touch: the
    // connection, the channels, the events, the record files and the
    // buffers stay, and the device stays open; a later Close or the
    // destructor (which waits for the worker) finishes the job.
    if (m_worker.IsRunning()) {
        PutErrorLog("CDevice::Close(): the command worker still runs; its resources are kept\n");
        return;
    }
    if (m_open) {
        if (m_openMode == 1 && m_cmdEvent) {
            SetCommand(0, nullptr, 0, -1);
            m_cmdEvent->Reset();
        }
        SetCommandState(0, 0);
        Disconnect();
    }
    // The slots themselves stay, now null; the next open gives the vector its new size.
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
    m_cmdEvent.reset();
    m_event2.reset();
    m_ampEvent.reset();
    m_endEvent.reset();
    CloseDataFile();
    if (!m_tmpRecFileName.empty()) {
        // The handles are closed by now. A file flagged to be kept, or one marked modified, stays
        // on the disk; SaveRecordHeader sets that mark, so a recording not yet saved survives the
        // close.
        if (m_keepTmpFile == 0 && IsModified() == 0)
            platform::RemoveFile(m_tmpRecFileName);
        m_tmpRecFileName.clear();
    }
    SetDeviceStatus(-1);
    SetCommandState(0, 0);
    SetCmdId(0);
    SetRecState(0);
    m_workerCounters[0] = m_workerCounters[1] = m_workerCounters[2] = 0;
    m_settingTarget = -1;
    m_open = 0;
    if (m_priTrigRing)
        m_priTrigRing->Destroy();
    FreeWorkBuffer();
    // OpenMeasure allocates these three again when it finds them empty.
    m_cmdText.reset();
    m_answer.reset();
    m_dataBuffer.reset();
}

// ---- settings windows ----

int CDevice::GetSettingChannel() { return m_settingTarget; }

// Targets are coded: -1 uses dialog slots 0 and 1, -4 uses slots 2 and 3, and 1 to GetAmpNum() is
// a channel, found at m_amps[target - 1]. Start mode 0 stands for the first slot of a pair. The
// result is 0 for any target.
int CDevice::ShowSetting(int target, platform::MessageTarget* parent)
{
    m_settingParent = parent;
    if (target == -1 || target == -4) {
        SetDlgStartMode(0);
        CDevSetDlg* dlg = m_devSetDlg[target == -1 ? 0 : 2];
        if (dlg)
            dlg->EnableSetting(m_settingEnabled);
    } else if (target >= 1 && target <= GetAmpNum()) {
        if (IsChannel(target))
            m_amps[size_t(target) - 1]->EnableSetting(m_settingEnabled);
    }
    return 0;
}

// Start mode 1 makes EnableDevSetDlg address the second slot of a pair.
int CDevice::ShowSettingOfDoMode(int target, platform::MessageTarget*, int)
{
    if (target == -1 || target == -4)
        SetDlgStartMode(1);
    return 0;
}

// Returns 0 only when applying was asked for and failed; the window and the target then stay as
// they are. Targets -2, -3 and -4 are left unchanged, the others go back to 0.
int CDevice::HideSetting(int apply)
{
    if (apply && !ApplySetting())
        return 0;
    const int target = m_settingTarget;
    if (target == -1) {
        if (m_devSetDlg[0] && m_devSetDlg[0]->IsWindow())
            m_devSetDlg[0]->ShowWindow(false);
        m_settingTarget = 0;
    } else if (target == -2 || target == -3 || target == -4) {
        return 1;
    } else if (target >= 1 && target <= GetAmpNum()) {
        if (IsChannel(target))
            m_amps[size_t(target) - 1]->HideAmpSetting(0);
        m_settingTarget = 0;
    } else {
        m_settingTarget = 0;
    }
    return 1;
}

// A device target reaches both dialogs of its pair whatever the start mode, and empty slots are
// skipped.
void CDevice::EnableSetting(int on)
{
    m_settingEnabled = on;
    LockDeviceSet(!on);
    const int target = m_settingTarget;
    if (target == -4 || target == -1) {
        const int first = target == -1 ? 0 : 2;
        for (int i = first; i < first + 2; ++i)
            if (m_devSetDlg[i])
                m_devSetDlg[i]->EnableSetting(on);
    } else if (IsChannel(target)) {
        m_amps[size_t(target) - 1]->EnableSetting(on);
    }
}

void CDevice::EnableDevSetDlg(int on)
{
    m_settingEnabled = on;
    const int target = GetSettingChannel();
    if (IsChannel(target)) {
        m_amps[size_t(target) - 1]->EnableSettingDlg(on);
    } else if (target == -1 || target == -4) {
        // One dialog is chosen by target and start mode: target -4 in start mode 1 gives slot 2 +
        // 1 = 3. It is told by a posted message, not by a direct call.
        CDevSetDlg* dlg = m_devSetDlg[(target == -1 ? 0 : 2) + (GetDlgStartMode() ? 1 : 0)];
        if (dlg)
            dlg->Post(kMsgEnableSetting, on ? 1 : 0, 0);
    }
}

int CDevice::GetSettingSize(CSize& size)
{
    const int target = m_settingTarget;
    if (target == -1) {
        // The dialog in slot 0 counts while it has a window; otherwise slot 1 is asked. With
        // neither there, the result is 0 and the size is not filled in here.
        CDevSetDlg* dlg = m_devSetDlg[0] && m_devSetDlg[0]->IsWindow() ? m_devSetDlg[0] : m_devSetDlg[1];
        return dlg && dlg->GetClientSize(size) ? 1 : 0;
    }
    if (!IsChannel(target) || !m_amps[size_t(target) - 1]->IsSettingShow())
        return 0;
    return m_amps[size_t(target) - 1]->GetAmpSettingSize(size);
}

int CDevice::ApplySetting()
{
    const int target = m_settingTarget;
    if (m_openMode == 1) {
        // With a device status or record state other than 0, nothing is applied, yet the result is
        // 1, so HideSetting(1) can still hide the window.
        if (GetDeviceStatus() != 0 || GetRecState() != 0)
            return 1;
        if (target == -1) {
            CDevSetDlg* dlg = m_devSetDlg[0] && m_devSetDlg[0]->IsWindow() ? m_devSetDlg[0] : m_devSetDlg[1];
            return dlg ? dlg->Apply() : 1;
        }
        if (target >= 1 && IsChannel(target))
            return m_amps[size_t(target) - 1]->ApplySetting() ? 1 : 0;
        return 1;
    }
    // Outside measure mode both dialogs pass the request on to their children, and the result is 1
    // whatever the children do.
    if (target == -1) {
        for (int i = 0; i < 2; ++i)
            if (m_devSetDlg[i] && m_devSetDlg[i]->IsWindow())
                m_devSetDlg[i]->SendToChildren(kMsgApplyChildren, 0, 0);
    }
    if (target >= 1 && IsChannel(target))
        return m_amps[size_t(target) - 1]->ApplySetting() ? 1 : 0;
    return 1;
}

// Returns an image number, or -1 for target 0, targets above the channel count and unknown codes.
// The cases -1 and -2 in the second switch are channel types, not the targets with the same
// numbers handled above it.
int CDevice::GetTreeItemImage(int target, int list)
{
    if (target == 0 || target > GetAmpNum())
        return -1;
    if (target < 0) {
        switch (target) {
        case -1: return 7;
        case -2:
        case -3: return 10;
        case -4: return 17;
        default: return -1;
        }
    }
    switch (GetAmpType(target)) {
    case 0: return 10;
    case 1:
    case 2:
    case 3:
    case 9:
    case 11: return 0;
    case 4:
    case 10: return 1;
    case 5: return 2;
    case 6:
    case 12: return 3;
    case 7: return 4;
    case 8: return 5;
    case -1:
    case -2: return 6;
    default: return -1;
    }
}

// Code 13 is a question, answered with the busy state. Code 5 with value 108 is passed to the
// application as message 12, code 23 under its own number; anything else is accepted with 1 and
// ignored.
int CDevice::DevCallBackProc(uint32_t code, int32_t value)
{
    if (code == 5 && value == 108) {
        SendMessageToApp(12, 0);
        return 1;
    }
    if (code == 13)
        return IsDeviceBusy();
    if (code == 23)
        SendMessageToApp(23, 0);
    return 1;
}

// ---- recently used connections ----

void CDevice::SetLastConnectAddr(const char* address, const char* section)
{
    const std::string sec = SectionOr(section, "NETWORK");
    const std::string ini = GetIniFileName();
    const std::string addr = address ? address : "";
    const int n = ReadRecentCount(sec);
    std::vector<std::string> list{addr};
    for (int i = 1; i <= n; ++i) {
        std::string old = platform::ProfileGetString(sec, AddressKey(i), "", ini);
        if (old.empty())
            break;
        if (old != addr)
            list.push_back(std::move(old));
    }
    for (size_t i = 0; i < list.size(); ++i)
        platform::ProfileWriteString(sec, AddressKey(int(i) + 1), list[i], ini);
}

// Returns at most 255 characters, and an empty string when nothing is stored.
std::string CDevice::GetLastConnectAddr(const char* section)
{
    return platform::ProfileGetString(SectionOr(section, "NETWORK"), AddressKey(1), "", GetIniFileName()).substr(0, 255);
}

int CDevice::GetRecentAddrList(std::vector<std::string>& list, const char* section)
{
    list.clear();
    const std::string sec = SectionOr(section, "NETWORK");
    const std::string ini = GetIniFileName();
    const int n = ReadRecentCount(sec);
    for (int i = 1; i <= n; ++i) {
        std::string addr = platform::ProfileGetString(sec, AddressKey(i), "", ini);
        // The first empty key ends the list; entries behind a gap are not seen.
        if (addr.empty())
            break;
        list.push_back(std::move(addr));
    }
    return int(list.size());
}

// One port is remembered, not a list, so each call replaces the last. A null port stores an empty
// string.
void CDevice::SetLastConnectComPort(const char* port, const char* section)
{
    platform::ProfileWriteString(SectionOr(section, "SERIAL"), "COM_PORT", std::string(port ? port : ""),
                                 GetIniFileName());
}

std::string CDevice::GetLastConnectComPort(const char* section)
{
    return platform::ProfileGetString(SectionOr(section, "SERIAL"), "COM_PORT", "", GetIniFileName()).substr(0, 255);
}
