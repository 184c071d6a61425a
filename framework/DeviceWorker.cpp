// CDevice: the command slot and its worker, the state words, notices, logs,
// the INI settings and the work buffers.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "framework/Device.h"
#include "framework/Log.h"
#include "framework/Settings.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace {

// Passes commands to a device's worker thread through a single slot, and looks after the device's
// shared state, notices, logs and work buffers. SetCommand claims the command state (0 free, 1
// taken), fills the slot under m_cmdLock and sets m_cmdEvent; the worker loop wakes, CommandProc
// copies the command out and OnCommandEvent frees the state. CheckMeasureStopCommand looks into
// the same slot without waiting, to pick out codes 6 and 11. Each state word has its own lock, so
// two of them read in a row need not belong to the same moment.
constexpr uint32_t kPollMs = 10;
// How long the worker sleeps in one wait before it looks again; the end
// event wakes it at once.
constexpr uint32_t kWorkerWaitMs = 1000;

} // namespace

// Zero and negative time-outs both select m_cmdWaitTimeout.
int CDevice::BoundedWait(int timeoutMs) const { return timeoutMs >= 1 ? timeoutMs : m_cmdWaitTimeout; }

// ---- state words ----

int CDevice::SetCommandState(int state, int timeoutMs)
{
    // 25 ms gives 2 attempts, each followed by a 10 ms sleep. Below 10 ms tries is 0, and the
    // do-while still makes one attempt without sleeping.
    const int tries = timeoutMs / 10;
    int count = 0;
    do {
        {
            platform::Lock lock(m_commandStateLock);
            // Test and set share one lock, so two callers cannot both claim the state. Setting 0
            // succeeds whatever the state is, which lets the worker free it unconditionally.
            if (state == 0 || m_commandState == 0) {
                m_commandState = state;
                return 1;
            }
        }
        ++count;
        if (tries > 0)
            platform::SleepMs(kPollMs);
    } while (count < tries);
    return 0;
}

// The result may be stale once the lock is released; to claim the state use SetCommandState, not a
// read followed by a set.
int CDevice::GetCommandState()
{
    platform::Lock lock(m_commandStateLock);
    return m_commandState;
}

void CDevice::SetRecState(int state)
{
    platform::Lock lock(m_recStateLock);
    m_recState = state;
}

int CDevice::GetRecState()
{
    platform::Lock lock(m_recStateLock);
    return m_recState;
}

int CDevice::SetWaitStatus(int status)
{
    platform::Lock lock(m_waitStatusLock);
    m_waitStatus = status;
    return status;
}

int CDevice::GetWaitStatus()
{
    platform::Lock lock(m_waitStatusLock);
    return m_waitStatus;
}

void CDevice::SetDeviceStatus(int status)
{
    platform::Lock lock(m_deviceStatusLock);
    m_deviceStatus = status;
}

int CDevice::GetDeviceStatus()
{
    platform::Lock lock(m_deviceStatusLock);
    return m_deviceStatus;
}

void CDevice::SetDevStateEx(int state)
{
    platform::Lock lock(m_devStateExLock);
    m_devStateEx = state;
}

int CDevice::GetDevStateEx()
{
    platform::Lock lock(m_devStateExLock);
    return m_devStateEx;
}

void CDevice::SetTriggerCount(int count)
{
    platform::Lock lock(m_triggerCountLock);
    m_triggerCount = count;
}

int CDevice::GetTriggerCount()
{
    platform::Lock lock(m_triggerCountLock);
    return m_triggerCount;
}

void CDevice::SetCancelFlg(int flag)
{
    platform::Lock lock(m_cancelLock);
    m_cancelFlag = flag;
}

int CDevice::GetCancelFlg()
{
    platform::Lock lock(m_cancelLock);
    return m_cancelFlag;
}

void CDevice::LockDeviceSet(int lock)
{
    if (lock) {
        m_deviceLock.lock();
        ++m_deviceLockCount;
    } else {
        // An unlock without a lock of this thread would leave the section in
        // an undefined state; such a call is dropped.
        if (!m_deviceLock.try_lock())
            return;
        // try_lock also succeeds when this thread already holds the lock, adding a second hold.
        // With a count above 0 both holds are released, the caller's here and the probe's below;
        // with a count of 0 the lock was free and just the probe's goes. The count is changed only
        // while the lock is held.
        if (m_deviceLockCount > 0) {
            --m_deviceLockCount;
            m_deviceLock.unlock();
        }
        m_deviceLock.unlock();
    }
}

void CDevice::SetAmpEvent()
{
    if (m_ampEvent)
        m_ampEvent->Set();
}

// ---- waiting on the worker ----

int CDevice::CommandBusyWait(int timeoutMs)
{
    // No time-out given means the command wait time-out: a caller never waits
    // for good on a worker that does not finish.
    int remaining = BoundedWait(timeoutMs);
    while (remaining > 0) {
        platform::SleepMs(kPollMs);
        remaining -= int(kPollMs);
        // This claims the state for the caller rather than just seeing it free. The sleep comes
        // first because SetCommand gets here after a failed claim; 25 ms gives three attempts,
        // after about 10, 20 and 30 ms.
        if (SetCommandState(1, 0))
            return 1;
    }
    SetLastError(34);
    return 0;
}

int CDevice::BusyWait(int timeoutMs)
{
    // Returns 0 when idle and -1 on time-out, unlike CommandBusyWait, where 1 is success. Nothing
    // is claimed, so another caller may take the state right after.
    if (GetCommandState() == 0)
        return 0;
    int remaining = BoundedWait(timeoutMs);
    while (remaining >= 1) {
        platform::SleepMs(kPollMs);
        remaining -= int(kPollMs);
        if (GetCommandState() == 0)
            return 0;
    }
    SetLastError(34);
    return -1;
}

void CDevice::BusyCancel(int timeoutMs)
{
    SetCancelFlg(1);
    int remaining = BoundedWait(timeoutMs);
    while (IsDeviceBusy() && remaining >= 1) {
        platform::SleepMs(kPollMs);
        remaining -= int(kPollMs);
    }
    // The flag is lowered after a time-out too, so that a later operation does not start out
    // cancelled. The caller is not told which of the two ended the wait.
    SetCancelFlg(0);
}

// ---- the command slot ----

int CDevice::SetCommand(int code, const char* text, int length, int timeoutMs)
{
    if (timeoutMs < 0)
        timeoutMs = m_cmdWaitTimeout;
    if (m_openMode != 1 || !m_cmdEvent || !m_cmdText) {
        SetLastError(28);
        return 0;
    }
    if (length > kCommandTextCapacity)
        length = kCommandTextCapacity;

    // Code -1 ends the worker, so it skips the claim and can be posted while a command is in
    // progress. For other codes a failed claim leaves the decision to the recording state.
    if (code != -1 && !SetCommandState(1, 0)) {
        const int recState = GetRecState();
        if (recState == 2) {
            // In recording state 2 these codes are refused at once with error 35; the others wait
            // for the command state to come free.
            if (code == 3 || code == 4 || code == 5 || code == 9) {
                SetLastError(35);
                return 0;
            }
            if (!CommandBusyWait(timeoutMs))
                return 0;
        } else if (recState == 1) {
            // In recording state 1 these three codes go into the slot without a claim, since
            // waiting for the running command would defeat them. The rest are refused without
            // waiting.
            if (code != 6 && code != 11 && code != 13) {
                SetLastError(35);
                return 0;
            }
        } else {
            if (GetDataRecType() == 1 && code == 7) {
                SetLastError(35);
                return 0;
            }
            if (!CommandBusyWait(timeoutMs))
                return 0;
        }
    }

    {
        // Code, text and length change under one lock so that GetCommand copies out a matching
        // set. There is no queue: a new command replaces what the slot held.
        platform::Lock lock(m_cmdLock);
        m_cmdCode = code;
        if (text && length >= 1) {
            // Copy no further than the text's own end: a caller's length may
            // run past a shorter text.
            const size_t len = strnlen(text, size_t(length));
            std::memcpy(m_cmdText.get(), text, len);
            m_cmdText[len] = '\0';
            m_cmdLength = int(len);
        } else {
            std::memset(m_cmdText.get(), 0, kCommandTextCapacity + 1);
            m_cmdLength = 0;
        }
    }
    // Set after the slot is filled; the other way round the worker could wake and read the
    // previous command.
    m_cmdEvent->Set();
    return 1;
}

// Returns the text length, 0 for no text, or -1 if the buffer is too small, in which case code is
// left unchanged. A null buffer fetches the code alone. The slot is not emptied, so the same
// command can be read again.
int CDevice::GetCommand(int& code, char* buffer, int size)
{
    platform::Lock lock(m_cmdLock);
    int copied = 0;
    if (m_cmdLength > 0 && buffer && size > 0) {
        if (size < m_cmdLength)
            return -1;
        std::memcpy(buffer, m_cmdText.get(), size_t(m_cmdLength));
        if (m_cmdLength < size)
            buffer[m_cmdLength] = '\0';
        copied = m_cmdLength;
    } else if (buffer && size > 0) {
        buffer[0] = '\0';
    }
    code = m_cmdCode;
    return copied;
}

// size is the buffer's room on entry and GetCommand's result on return, so it can come back as -1.
// With a null buffer the call just tests the event, and code stays unset.
int CDevice::CheckAndGetCommand(int& code, char* buffer, int& size, uint32_t timeoutMs, int reset)
{
    if (!m_cmdEvent || !m_cmdEvent->Wait(timeoutMs))
        return 0;
    // Reset before reading: a command posted in between sets the event again and is noticed.
    // Reading first could wipe out that signal.
    if (reset)
        m_cmdEvent->Reset();
    if (!buffer)
        return 1;
    size = GetCommand(code, buffer, size);
    return 1;
}

int CDevice::CheckMeasureStopCommand()
{
    char buffer[64];
    int size = int(sizeof buffer) - 1;
    int code = 0;
    // Looks without waiting and without resetting the event, so a command other than 6 or 11 stays
    // signalled for the worker loop.
    if (!CheckAndGetCommand(code, buffer, size, 0, 0))
        return 0;
    if (size < 0) {
        // A text longer than this buffer: the code still decides.
        GetCommand(code, nullptr, 0);
        buffer[0] = '\0';
        size = 0;
    }
    if (code == 6) {
        // Taking the signal here keeps the worker loop from handling the same command a second
        // time.
        m_cmdEvent->Reset();
        return OnCommandEvent(6, buffer, size) != 0 ? 1 : 0;
    }
    if (code == 11) {
        m_cmdEvent->Reset();
        return 1;
    }
    return 0;
}

// ---- the worker ----

uint32_t CDevice::SendRecvThreadProc(void* device)
{
    CDevice* self = static_cast<CDevice*>(device);
    platform::Event* cmd = self->m_cmdEvent.get();
    platform::Event* end = self->m_endEvent.get();
    if (!cmd || !end)
        return 0;
    for (;;) {
        // The result is the index in the list: 0 for a command, 1 for the end event. Anything
        // else, such as a time-out, goes round again.
        const int which = platform::WaitAny({cmd, end}, kWorkerWaitMs);
        if (which == 0) {
            cmd->Reset();
            if (self->CommandProc() < 0)
                return 0;
        } else if (which == 1) {
            end->Reset();
            return 0;
        }
    }
}

int CDevice::CommandProc()
{
    // One byte beyond the capacity keeps a full-length text terminated.
    char buffer[kCommandTextCapacity + 1];
    int code = 0;
    const int length = GetCommand(code, buffer, kCommandTextCapacity + 1);
    if (length < 0) {
        // Frees the state before the worker ends, so callers waiting for it are not held until
        // their time-out.
        SetCommandState(0, 0);
        return -1;
    }
    buffer[length] = '\0';
    if (code == -1)
        return -1;
    OnCommandEvent(code, buffer, length);
    return 0;
}

int CDevice::OnCommandEvent(int code, const char* text, int length)
{
    // This is what lets the next SetCommand through. Handling that leaves the state at 1 would
    // make later callers wait until error 34.
    SetCommandState(0, 0);
    if (code == 2 || code == 3 || code == 4)
        SetAmpEvent();
    return 0;
}

// ---- notices ----

void CDevice::SendMessageToApp(uint32_t notice, int32_t value)
{
    if (!m_owner || m_noticeMsg == 0)
        return;
    // A value of 0 sends the plain device index; other values are packed together with the index.
    const int32_t lParam = value ? MakeErrorMsgPatam(value, m_index) : m_index;
    // The code goes out as an unsigned word, as a window message carries it.
    m_owner->Post(m_noticeMsg, uintptr_t(notice), intptr_t(lParam));
}

int CDevice::SendInitPhaseMsg(int phase, int step)
{
    if (m_owner && m_noticeMsg != 0) {
        // Phase goes to bits 24-31, step to bits 16-23 and the index to the low 16 bits: phase 2,
        // step 5, device 1 give 0x02050001. A step above 255 would run into the phase.
        const uint32_t high = (uint32_t(phase) << 8) | uint32_t(step);
        const int32_t lParam = int32_t((high << 16) | (uint32_t(m_index) & 0xFFFF));
        m_owner->Post(m_noticeMsg, 15, intptr_t(lParam));
    }
    // 1 means go on, 0 means cancelled; the flag is checked even when no owner is there to be
    // notified.
    return GetCancelFlg() <= 0 ? 1 : 0;
}

int CDevice::SendProgressMsg(int64_t done, int64_t total)
{
    // An empty total counts as finished, which also avoids dividing by zero. The result is cut,
    // not rounded: 999 of 1000 gives 99.
    const int percent = total == 0 ? 100 : int(double(done) * 100.0 / double(total));
    // A callback returning 0 asks to stop: the caller gets -1 and the window message is not
    // posted.
    if (m_progressFunc && m_progressFunc(m_index, percent, m_progressUser) == 0)
        return -1;
    if (m_progressWnd && m_progressMsg != 0)
        m_progressWnd->Post(m_progressMsg, uintptr_t(percent), intptr_t(m_index));
    return percent;
}

// ---- logs and configuration ----

int CDevice::PutLogLine(const std::string& path, const char* format, va_list args)
{
    if (!format)
        return 0;
    const auto now = std::chrono::system_clock::now();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::tm local{};
    platform::ToLocalTime(ms / 1000, local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d.%03d(Dev:%d)", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(ms % 1000), m_index);
    va_list copy;
    // vsnprintf uses up its argument list, and the text is formatted twice: once to measure it,
    // once to write it. The measuring pass therefore works on a copy.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0)
        return 0;
    std::string line(stamp);
    const size_t head = line.size();
    // The extra byte is for the terminator vsnprintf writes; it is trimmed off again before the
    // line goes to the file. No line break is added, so the format has to bring its own.
    line.resize(head + size_t(needed) + 1);
    std::vsnprintf(line.data() + head, size_t(needed) + 1, format, args);
    line.resize(head + size_t(needed));
    if (!platform::AppendToFile(path, line))
        return 0;
    return int(line.size());
}

int CDevice::PutLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int written = 0;
    if (m_text1.empty()) {
        // The device has no log of its own: its lines go to the framework log.
        if (format && IsLogInit())
            ::PutLog(format, args);
    } else {
        written = PutLogLine(m_text1, format, args);
    }
    va_end(args);
    return written;
}

int CDevice::PutErrorLog(const char* format, ...)
{
    if (m_errorLogPath.empty())
        return 0;
    va_list args;
    va_start(args, format);
    const int written = PutLogLine(m_errorLogPath, format, args);
    va_end(args);
    return written;
}

void CDevice::OpenLogs(int index, bool fresh)
{
    const std::string ini = GetIniFileName();
    const std::string logFile = platform::ProfileGetString("FILE", "LOG_FILE", "", ini);
    if (!logFile.empty())
        InitLogFile(platform::JoinPath(GetLogDir(), logFile));
    // Cleared first, so that with an empty setting or a failed open PutErrorLog drops its lines
    // instead of using an old path.
    m_errorLogPath.clear();
    const std::string errorLog = platform::ProfileGetString("FILE", "ERROR_LOG_FILE", "Error.log", ini);
    if (!errorLog.empty()) {
        char name[300];
        // Index 3 with the default setting gives Dev03_Error.log.
        std::snprintf(name, sizeof name, "Dev%02d_%s", index, errorLog.c_str());
        const std::string path = platform::JoinPath(GetLogDir(), name);
        // A recording opened for reading keeps what the device's log holds:
        // a run's error points the user to it, and the recording it saved
        // may be opened before the log is read.
        const platform::FileHandle h = platform::OpenFile(
            path, fresh ? platform::FileAccess::CreateReadWrite : platform::FileAccess::OpenOrCreate);
        if (h != platform::kInvalidFile) {
            // The open just prepares the file and shows that it can be opened; PutLogLine later
            // appends by path.
            platform::CloseFile(h);
            m_errorLogPath = path;
        }
    }
}

void CDevice::ReadConfig(int)
{
    m_keepTmpFile = 0;
    if (platform::ProfileGetInt("DEBUG", "UNDELETE_TMP_FILE", 0, GetIniFileName()) != 0)
        m_keepTmpFile = 1;
    OpenLogs(m_index, true);
}

// ---- work buffers ----

int CDevice::SizeOfData()
{
    switch (m_common->GetDataType()) {
    case 0: return 1;
    case 2:
    case 3: return 4;
    case 4: return 8;
    default: return 2;
    }
}

int CDevice::InitWorkBuffer(int size)
{
    const int64_t channels = m_maxAmpNum > 0 ? m_maxAmpNum : 0;
    // Without a size there is room for two samples per channel: 16 channels of 2 bytes give 64
    // bytes. A given size is raised to at least channels * 2 + 2, so 10 becomes 34.
    int64_t bytes = size < 1 ? channels * SizeOfData() * 2 : std::max<int64_t>(size, channels * 2 + 2);
    if (bytes < 1 || bytes > INT32_MAX)
        return 0;
    // The new buffers are built aside and moved in once all three exist; on failure the old ones
    // stay as they were. After success, pointers into the old buffers are invalid.
    WorkBuffer fresh[3];
    for (int i = 0; i < 3; ++i) {
        fresh[i].data.reset(new (std::nothrow) uint8_t[size_t(bytes)]());
        if (!fresh[i].data)
            return 0; // the ones made by this call go with fresh
        fresh[i].size = int(bytes);
        fresh[i].expandable = i < 2 ? 1 : 0;
    }
    for (int i = 0; i < 3; ++i)
        m_work[i] = std::move(fresh[i]);
    return 1;
}

void CDevice::FreeWorkBuffer()
{
    for (int i : {2, 0, 1}) {
        m_work[i].data.reset();
        m_work[i].size = 0;
        m_work[i].expandable = 0;
    }
}

// Returns how many whole lines the buffer holds, which may be fewer than asked for; callers must
// go by the result. Growing does not carry over the old contents.
int CDevice::ExpandWorkBuffer(int which, int lines)
{
    if (which < 0 || which > 1)
        return 0;
    WorkBuffer& buf = m_work[which];
    const int64_t lineSize = GetLineBytes();
    if (lineSize <= 0)
        return 0;
    int64_t n = std::max(lines, 1);
    int64_t wanted = lineSize * n;
    if (wanted > m_blockBufSize) {
        // Cut to whole lines within the block limit: 1000 lines of 300 bytes with a limit of 65536
        // become 218 lines, 65400 bytes.
        n = m_blockBufSize / lineSize;
        wanted = lineSize * n;
    }
    if (!buf.expandable || wanted <= buf.size || n < 1)
        return int(buf.size / lineSize);
    uint8_t* grown = nullptr;
    for (;;) {
        grown = new (std::nothrow) uint8_t[size_t(wanted)];
        if (grown)
            break;
        // Each failed allocation halves the line count, for example 218, 109, 54. The first
        // failure also ends further growth of this buffer until InitWorkBuffer makes a new one.
        n /= 2;
        buf.expandable = 0;
        if (n < 2)
            return int(buf.size / lineSize);
        wanted = lineSize * n;
    }
    buf.data.reset(grown);
    buf.size = int(wanted);
    return int(n);
}
