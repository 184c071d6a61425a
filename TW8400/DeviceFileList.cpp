/*
 * Lists the files of one instrument storage, copies them to disk and formats byte counts for
 * display. ReadList asks the driver for the file count and free space, then for one entry per
 * file, and keeps each as an object that GetFile lends out by index. Those objects carry the same
 * driver pointer as the list, so the driver has to outlive both. The next ReadList destroys them,
 * so a pointer from GetFile must not be kept across it.
 */
#include "TW8400/DeviceFileList.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "TW8400/DriverTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/TransferProgress.h"
#include "platform/core/File.h"

namespace {

// The instrument's answer code when the storage it was asked about is not there.
constexpr int kAnswerNoStorage = 3;

} // namespace

CDeviceFileInf::CDeviceFileInf(CDriverTW2200* driver, int32_t storage, int32_t number, std::string name,
                               int64_t size, std::string dateText)
    : m_driver(driver), m_storage(storage), m_number(number), m_name(std::move(name)), m_size(size),
      m_date(std::move(dateText))
{
}

void CDeviceFileInf::NormalizeDateText()
{
    int slashes = 0;
    // The counter moves only on a slash, so the two date separators survive: "24/01/02 10/20/30"
    // becomes "24/01/02 10:20:30".
    for (char& c : m_date)
        if (c == '/' && ++slashes > 2)
            c = ':';
}

bool CDeviceFileInf::CopyToFile(const std::string& destination, int32_t storage, bool showProgress,
                                const platform::Dialog* owner)
{
    // Block numbers go out as 32-bit numbers.
    if (!m_driver || m_size < 0 || m_size / CDriverTW2200::kFileBlockBytes > INT32_MAX)
        return false;
    // The instrument names the file without its extension.
    const size_t dot = m_name.rfind('.');
    // Only the last extension goes: "A.B.CSV" is asked for as "A.B".
    const std::string base = dot == std::string::npos ? m_name : m_name.substr(0, dot);
    // Written beside the destination and moved over it once complete: a
    // failed transfer leaves a file of the same name as it was.
    platform::ReplacementFile out;
    if (!out.Open(destination))
        return false;
    CTransferProgress progress(showProgress, m_size, owner, CTransferProgress::Counts::Bytes);
    uint8_t block[CDriverTW2200::kFileBlockBytes];
    for (int64_t done = 0; done < m_size;) {
        // Every block but the last is full, so done is a multiple of 60 here and the division is
        // exact.
        const int32_t number = int32_t(done / CDriverTW2200::kFileBlockBytes);
        if (!m_driver->ReadFileBlock(storage, base, number, block))
            return false;
        // The driver fills a whole block, but the last may hold fewer file bytes: a size of 150
        // writes 60, 60 and 30.
        const int64_t n = std::min<int64_t>(CDriverTW2200::kFileBlockBytes, m_size - done);
        if (!out.Write(block, n))
            return false;
        done += n;
        progress.Add(n);
    }
    // A file of size 0 skips the loop and is committed empty.
    return out.Commit();
}

CDeviceFileList::CDeviceFileList(CDriverTW2200* driver) : m_driver(driver) {}

CDeviceFileList::~CDeviceFileList() = default;

CDeviceFileInf* CDeviceFileList::GetFile(int32_t i) const
{
    return i >= 0 && size_t(i) < m_files.size() ? m_files[size_t(i)].get() : nullptr;
}

int64_t CDeviceFileList::GetTotalSize(int32_t storage)
{
    if (!m_driver)
        return 0;
    int32_t count = 0;
    int64_t size = 0;
    return m_driver->GetFileCount(storage, count, size) ? size : 0;
}

int CDeviceFileList::ReadList(int32_t storage, bool showProgress)
{
    m_files.clear();
    m_freeSpace = 0;
    if (!m_driver || m_driver->GetNoHardware())
        return kOk;
    int32_t count = 0;
    int64_t size = 0;
    if (!m_driver->GetFileCount(storage, count, size)) {
        // The last code may also be a transport code, so it counts as an answer only once the
        // result says the instrument refused.
        const bool refused = m_driver->GetLastResult() == CDriverTW2200::RESULT_REFUSED;
        return refused && m_driver->GetLastCode() == kAnswerNoStorage ? kNoStorage : kFailed;
    }
    // A count the list cannot hold is an answer the instrument cannot give.
    if (count < 0 || count > kMaxFiles)
        return kFailed;
    m_freeSpace = size;
    CTransferProgress progress(showProgress, count, IDS_TW8400_FILE_LIST_TITLE, IDS_TW8400_FILE_LIST_TEXT);
    // Entry numbers start at 1, list indexes at 0: GetFile(0) has number 1.
    for (int32_t n = 1; n <= count; ++n) {
        TW2DRV_INF_FILE entry;
        if (!m_driver->GetFileEntry(storage, n, entry)) {
            // A partly read list is dropped, so callers see all entries or none.
            m_files.clear();
            return kFailed;
        }
        auto file = std::make_unique<CDeviceFileInf>(m_driver, storage, n, entry.name, entry.size, entry.date);
        file->NormalizeDateText();
        m_files.push_back(std::move(file));
        progress.Step();
    }
    return kOk;
}

std::string FormatMemorySize(int64_t bytes)
{
    char text[48];
    // Largest unit first, each limit inclusive: 1024 gives "1.00KB", 1023 gives "1023B".
    if (bytes >= (int64_t(1) << 30))
        std::snprintf(text, sizeof text, "%.2fGB", double(bytes) / double(int64_t(1) << 30));
    else if (bytes >= (int64_t(1) << 20))
        std::snprintf(text, sizeof text, "%.2fMB", double(bytes) / double(int64_t(1) << 20));
    else if (bytes >= 1024)
        std::snprintf(text, sizeof text, "%.2fKB", double(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%lldB", static_cast<long long>(bytes));
    return text;
}
