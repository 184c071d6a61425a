/*
 * Carries the driver's commands over USB by calling functions looked up by name in a shared
 * library. The constructor loads and binds that library but keeps a failure as text, which Open
 * then reports. Open finds the device, opens its pipes and then the semaphore. Text and binary
 * transfers meet in Exchange, which sends a command and polls for the answer. The exchange lock
 * guards the open state and m_side between threads and is taken before the semaphore shared
 * between processes.
 */
#include "TW8400/DriverTW2200USB.h"

#include <cstring>
#include <mutex>

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"

namespace {

std::mutex g_overrideMutex;
std::string g_libraryOverride;
std::string g_semaphoreOverride;

// Returns a copy, so the mutex is free again before the slow load begins.
std::string LibraryOverride()
{
    std::lock_guard lk(g_overrideMutex);
    return g_libraryOverride;
}

std::string SemaphoreName()
{
    std::lock_guard lk(g_overrideMutex);
    return g_semaphoreOverride.empty() ? CDriverTW2200USB::kSemaphoreName : g_semaphoreOverride;
}

// File commands take the instrument long to answer; the data read is the
// live path and is polled fastest.
uint32_t PollIntervalMs(const char* command, bool binary)
{
    // The names are matched anywhere in the command and the first match decides: a command with
    // both IFC and RRB waits 100 ms.
    if (std::strstr(command, "IFC") || std::strstr(command, "IFL") || std::strstr(command, "EFA"))
        return 100;
    if (std::strstr(command, "RRB"))
        return binary ? 2 : 3;
    return 10;
}

// out becomes null when the symbol is missing. The cast is unchecked, so F must match the
// library's real signature.
template <typename F>
bool Bind(const platform::Library& lib, const char* name, F& out)
{
    out = reinterpret_cast<F>(lib.Symbol(name));
    return out != nullptr;
}

} // namespace

void CDriverTW2200USB::SetLibraryPathOverride(const std::string& path)
{
    std::lock_guard lk(g_overrideMutex);
    g_libraryOverride = path;
}

// Read at each Open, so a driver already open keeps the semaphore it has.
void CDriverTW2200USB::SetSemaphoreNameOverride(const std::string& name)
{
    std::lock_guard lk(g_overrideMutex);
    g_semaphoreOverride = name;
}

// A missing library does not stop the construction: m_bound stays false and m_libraryError keeps
// the reason for Open.
CDriverTW2200USB::CDriverTW2200USB(int32_t series, int usbDeviceNumber, const std::string& libraryPath)
    : CDriverTW2200(series), m_deviceNumber(usbDeviceNumber)
{
    m_noHardware = 0;
    LoadLibrary(libraryPath);
}

// The pipes must be closed before the unload, as the bound pointers lead into the library's code.
CDriverTW2200USB::~CDriverTW2200USB()
{
    platform::Lock lk(m_exchangeLock);
    if (m_open)
        CloseDevice();
    m_library.Unload();
}

// An override beats the caller's path, and either one is tried alone, without falling back to the
// default places.
void CDriverTW2200USB::LoadLibrary(const std::string& libraryPath)
{
    std::string path = LibraryOverride();
    if (path.empty())
        path = libraryPath;
    std::string error;
    bool loaded = false;
    if (!path.empty()) {
        loaded = m_library.Load(path, &error);
    } else {
        const std::string beside = platform::JoinPath(platform::JoinPath(platform::ExecutableDir(), "Plugin"),
                                                      kLibraryName);
        if (platform::FileExists(beside))
            loaded = m_library.Load(beside, &error);
        if (!loaded) {
            std::string searchError;
            loaded = m_library.Load(kLibraryName, &searchError);
            // The error of a copy found in the Plugin folder is kept in preference to that of the
            // later search.
            if (error.empty())
                error = searchError;
        }
    }
    if (!loaded) {
        m_libraryError = "The USB access library " + std::string(kLibraryName)
                         + " is not installed or cannot be loaded: " + error;
        return;
    }
    // In the library's order; the first missing call ends the binding and
    // nothing unbound is ever called.
    const char* missing = nullptr;
    if (!Bind(m_library, "OpenUSB", m_openUSB))
        missing = "OpenUSB";
    else if (!Bind(m_library, "SendUSB", m_sendUSB))
        missing = "SendUSB";
    else if (!Bind(m_library, "RecieveUSB", m_recieveUSB))
        missing = "RecieveUSB";
    else if (!Bind(m_library, "CloseUSBPipes", m_closeUSBPipes))
        missing = "CloseUSBPipes";
    else if (!Bind(m_library, "EnumUSBFile", m_enumUSBFile))
        missing = "EnumUSBFile";
    else if (!Bind(m_library, "OpenNamedUSB", m_openNamedUSB))
        missing = "OpenNamedUSB";
    else if (!Bind(m_library, "CloseUSBPipesMlt", m_closeUSBPipesMlt))
        missing = "CloseUSBPipesMlt";
    else if (!Bind(m_library, "SendUSBMlt", m_sendUSBMlt))
        missing = "SendUSBMlt";
    else if (!Bind(m_library, "RecieveUSBMlt", m_recieveUSBMlt))
        missing = "RecieveUSBMlt";
    // m_bound stays false although some pointers may be set, so Open refuses and the other methods
    // stop at their checks.
    if (missing) {
        m_libraryError = "The USB access library " + m_library.Path() + " lacks the function \"" + missing + "\"";
        return;
    }
    m_bound = true;
}

bool CDriverTW2200USB::Open()
{
    platform::Lock lk(m_exchangeLock);
    if (!m_bound) {
        SetTransportError(m_libraryError);
        return false;
    }
    // Opening again starts afresh; the pipes and semaphore of the earlier Open would otherwise be
    // left open.
    if (m_open)
        CloseDevice();
    if (m_deviceNumber < 1) {
        SetTransportError("USB device number " + std::to_string(m_deviceNumber) + " is not valid");
        return false;
    }
    char name[kNameBufferSize] = {};
    // This call counts devices from 1 and the later ones from 0: device 1 is looked up as 1 and
    // opened as index 0.
    if (m_enumUSBFile(name, m_deviceNumber) == 0) {
        SetTransportError("USB device " + std::to_string(m_deviceNumber) + " was not found");
        return false;
    }
    name[kNameBufferSize - 1] = '\0';
    // The exchange lock is held through this wait, so a Close from another thread waits as well.
    platform::SleepMs(kOpenSettleMs);
    if (m_openNamedUSB(name, m_deviceNumber - 1) == 0) {
        SetTransportError("USB device " + std::to_string(m_deviceNumber) + " could not be opened");
        return false;
    }
    std::string error;
    if (!m_semaphore.Open(SemaphoreName(), &error)) {
        // m_open is not yet set, so no later Close would release the pipes opened above.
        m_closeUSBPipesMlt(m_deviceNumber - 1);
        SetTransportError("USB exchange lock: " + error);
        return false;
    }
    m_open = true;
    SetTransportError({});
    return true;
}

// The caller holds m_exchangeLock and has checked that the device is open.
bool CDriverTW2200USB::CloseDevice()
{
    m_semaphore.Close();
    m_open = false;
    return m_closeUSBPipesMlt(m_deviceNumber - 1) != 0;
}

bool CDriverTW2200USB::Close()
{
    platform::Lock lk(m_exchangeLock);
    if (!m_bound || !m_open)
        return false;
    return CloseDevice();
}

// The answer is gathered in m_side and copied out only on success, so a failed exchange leaves the
// caller's buffer untouched. A command not sent, or a cancel noticed on the way, gives
// TRANSPORT_TIMEOUT; the other failures give TRANSPORT_READ.
int CDriverTW2200USB::Exchange(const char* command, char* answer, int answerSize, bool binary)
{
    if (!command || !answer || answerSize <= 1)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    if (!m_bound || !m_open)
        return TRANSPORT_READ;
    const int index = m_deviceNumber - 1;
    // After a time-out of this wait the exchange goes on regardless; only a
    // count really taken is given back, or the semaphore would admit two.
    const bool taken = m_semaphore.Wait(binary ? kBinaryLockWaitMs : kTextLockWaitMs);
    // Every return after the wait must go through here, or a count taken would be lost to the
    // other programs.
    auto finish = [&](int result) {
        if (taken)
            m_semaphore.Release();
        return result;
    };

    const int length = int(std::strlen(command));
    bool sent = false;
    // With 100 tries and 1 ms between them, a device that refuses has at least 99 ms to accept the
    // command.
    for (int attempt = 0; attempt < kSendTries && !sent && !IsCancelled(); ++attempt) {
        sent = m_sendUSBMlt(command, length, index) == 1;
        if (!sent && attempt + 1 < kSendTries)
            platform::SleepMs(1);
    }
    if (!sent)
        return finish(TRANSPORT_TIMEOUT);

    const uint32_t interval = PollIntervalMs(command, binary);
    m_side.assign(size_t(answerSize), '\0');
    char* work = m_side.data();
    int held = 0;
    bool complete = false;
    platform::SleepMs(2);
    // With no data at all, 1500 polls at 10 ms give up after about 15 seconds, and at 100 ms after
    // about 150, besides the time spent in the library.
    for (int poll = 0; poll < kReceivePolls && !complete; ++poll) {
        if (IsCancelled())
            return finish(TRANSPORT_TIMEOUT);
        const int room = answerSize - 1 - held; // the answer is zero-terminated
        if (room <= 0)
            return finish(TRANSPORT_READ);      // longer than the caller's buffer: not cut silently
        const int n = m_recieveUSBMlt(work + held, room, index);
        if (n > room)
            return finish(TRANSPORT_READ);      // the library claims more than it was given room for
        // Filling every byte offered without the line's end leaves the rest of
        // the answer unread: the caller's buffer is too small for it.
        if (n == room && work[held + n - 1] != '\n')
            return finish(TRANSPORT_READ);
        // A full piece means that more may follow: 150 bytes can arrive as 64, 64 and 22, and the
        // short piece ends the answer. A full piece ends it only if it holds a newline, which
        // spares a 128-byte line a third read.
        if (n == kPiece) {
            held += n;
            complete = std::memchr(work + held - n, '\n', size_t(n)) != nullptr;
            if (!complete)
                platform::SleepMs(1); // a full piece: more follows
            continue;
        }
        if (n == 1 && held == 0 && work[0] == '\0') {
            // The library's way of saying it failed: poll again.
        } else if (n > 0) {
            held += n;
            complete = true;
            continue;
        }
        if (poll + 1 < kReceivePolls)
            platform::SleepMs(interval);
    }
    if (!complete)
        return finish(TRANSPORT_READ);
    work[held] = '\0';
    // Copies the whole buffer, so the tail behind the answer is replaced too.
    std::memcpy(answer, work, size_t(answerSize));
    if (binary)
        NoteAnswerLength(held, false);
    return finish(TRANSPORT_OK);
}

int CDriverTW2200USB::TransferText(const char* command, char* answer, int answerSize)
{
    return Exchange(command, answer, answerSize, false);
}

// wantedLength is not used: the end is found from the pieces received.
int CDriverTW2200USB::TransferBinary(const char* command, char* answer, int answerSize, int wantedLength)
{
    return Exchange(command, answer, answerSize, true);
}

// Sends once, without the retries of Exchange, and reads no answer.
int CDriverTW2200USB::SendOnly(const char* command)
{
    if (!command)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    if (!m_bound || !m_open)
        return TRANSPORT_READ;
    const bool taken = m_semaphore.Wait(kTextLockWaitMs);
    const int result = m_sendUSBMlt(command, int(std::strlen(command)), m_deviceNumber - 1) == 1
                           ? TRANSPORT_OK
                           : TRANSPORT_READ;
    if (taken)
        m_semaphore.Release();
    return result;
}
