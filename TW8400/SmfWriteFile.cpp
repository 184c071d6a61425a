#include "TW8400/SmfWriteFile.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "platform/core/Bytes.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"

namespace {

// Sections put together in memory as the bytes of the file from `origin`
// on, to go to the file in one write: on this system a call costs more
// than the bytes of a section. Only writing and moving serve.
class SectionBytes : public CFileEx {
public:
    explicit SectionBytes(int64_t origin) : m_origin(origin), m_position(origin) {}

    int IsOpen() const override { return 1; }
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* data, int64_t count) override
    {
        if (count < 0 || (!data && count > 0) || m_position < m_origin)
            return 0;
        const size_t at = size_t(m_position - m_origin);
        if (at + size_t(count) > m_bytes.size())
            m_bytes.resize(at + size_t(count));
        if (count > 0)
            std::memcpy(m_bytes.data() + at, data, size_t(count));
        m_position += count;
        return count;
    }
    int64_t Seek(int64_t offset, int origin) override
    {
        const int64_t from = origin == 0 ? 0 : origin == 1 ? m_position : origin == 2 ? GetLength() : -1;
        if (from < 0 || from + offset < 0)
            return -1;
        m_position = from + offset;
        return m_position;
    }
    int64_t GetLength() const override { return m_origin + int64_t(m_bytes.size()); }
    int64_t GetPosition() const override { return m_position; }

    int64_t Origin() const { return m_origin; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    const int64_t m_origin;
    int64_t m_position;
    std::vector<uint8_t> m_bytes;
};

// The sections at their place in the file, in one write.
bool WriteAt(CFileEx& file, SectionBytes& sections)
{
    const std::vector<uint8_t>& bytes = sections.Bytes();
    const int64_t pos = sections.Origin();
    return file.Seek(pos, 0) == pos && file.Write(bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size());
}

} // namespace

bool CSmfWriteFile::Open(const char* path)
{
    Discard();
    m_path = path ? path : "";
    if (m_path.empty() || platform::IsDirectory(m_path))
        return false;
    // The rename would replace a protected file as readily as any other.
    if (!platform::MayReplaceFile(m_path))
        return false;
    // Hidden beside the destination, on its file system, so that the rename
    // moves it there whole; the random part keeps two conversions apart.
    const std::string folder = platform::FileDir(m_path);
    const std::string name = "." + platform::FileName(m_path) + ".tmp-";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", unsigned(random()));
        std::string temp = platform::JoinPath(folder.empty() ? "." : folder, name + tag);
        if (platform::FileExists(temp))
            continue;
        if (!m_file.Open(temp.c_str(), CFileEx::modeCreate | CFileEx::modeWrite))
            return false;
        m_temp = std::move(temp);
        return true;
    }
    return false;
}

bool CSmfWriteFile::WriteHeadSections(const DEVICE_COMMON& common, int64_t periodUs)
{
    m_deviceCode = common.GetDeviceCode();
    m_periodUs = periodUs;
    m_meas.SetPeriod(int32_t(periodUs));
    m_meas.SetPeriodExp(0);
    m_meas.SetMeasTime(periodUs * common.GetSampleCount());
    SectionBytes head(0);
    if (!m_code.Save(head, 1, 0) || !m_head.Save(head, 1, &m_deviceCode))
        return false;
    m_configPos = head.GetPosition();
    m_head.SetConfigAddr(m_configPos);
    if (!m_config.Save(head, m_meas, m_trig, m_alrm))
        return false;
    m_head.SetDataAddr(head.GetPosition());
    uint8_t inf[24] = {};
    PutSmfTag(inf, "//DATAINF");
    platform::PutI32LE(inf + 12, 8);
    platform::PutI64LE(inf + 16, 8);
    if (head.Write(inf, sizeof inf) != int64_t(sizeof inf))
        return false;
    m_held = std::move(head.Bytes());
    return true;
}

bool CSmfWriteFile::WriteDeviceSection(DEVICE_COMMON& common, const uint8_t* ext, size_t extSize,
                                       const std::vector<AMP_INF>& channels)
{
    // The common record names where its channel records and its data
    // begin: both follow from the sizes, so it is written once, with the
    // head sections before it.
    m_devicePos = int64_t(m_held.size());
    const int64_t channelPos = m_devicePos + DEVICE_COMMON::kSize + int64_t(extSize);
    const int64_t dataPos = channelPos + int64_t(channels.size() * AMP_INF::kSize);
    common.SetChannelRecordPosition(int32_t(channelPos - m_devicePos));
    common.SetDataPosition(int32_t(dataPos - m_devicePos));
    m_held.insert(m_held.end(), common.data(), common.data() + DEVICE_COMMON::kSize);
    m_held.insert(m_held.end(), ext, ext + extSize);
    // The file was created empty: these writes follow each other from its
    // start. The channel sections go straight from the records: they are
    // bytes only, so the list holds the sections one after the other.
    static_assert(sizeof(AMP_INF) == AMP_INF::kSize && alignof(AMP_INF) == 1);
    uint8_t dataHead[20] = {};
    PutSmfTag(dataHead, "//DATA-0001");
    platform::PutI64LE(dataHead + 12, 11);
    const bool written = Write(m_held.data(), int64_t(m_held.size())) &&
                         (channels.empty() || Write(channels.front().data(), dataPos - channelPos)) &&
                         Write(dataHead, sizeof dataHead);
    m_held.clear();
    return written;
}

bool CSmfWriteFile::UpdateHead(const DEVICE_COMMON& common, const uint8_t* ext, size_t extSize)
{
    m_meas.SetMeasTime(m_periodUs * common.GetSampleCount());
    // The head and the configuration lie side by side after the data code:
    // they go out in one write, the device's records in another.
    SectionBytes device(m_devicePos), head(8);
    const bool ok = device.Write(common.data(), DEVICE_COMMON::kSize) == DEVICE_COMMON::kSize &&
                    device.Write(ext, int64_t(extSize)) == int64_t(extSize) &&
                    m_head.Save(head, 1, &m_deviceCode) && head.GetPosition() == m_configPos &&
                    m_config.Save(head, m_meas, m_trig, m_alrm) && WriteAt(m_file, device) &&
                    WriteAt(m_file, head) && MoveIntoPlace();
    if (!ok)
        Discard();
    return ok;
}

bool CSmfWriteFile::MoveIntoPlace()
{
    // A file that is replaced is never left for one still in the cache only:
    // a crash right after the rename would otherwise take both. A new file
    // costs nothing when it is lost that way (the instrument file is still
    // there to convert), so it is not made to wait for the disk.
    if (platform::FileExists(m_path) && !platform::SyncFile(m_file.GetFileHandle()))
        return false;
    m_file.Close();
    if (!platform::RenameFile(m_temp, m_path))
        return false;
    m_temp.clear();
    return true;
}

void CSmfWriteFile::Discard()
{
    m_file.Close();
    if (!m_temp.empty())
        platform::RemoveFile(m_temp);
    m_temp.clear();
}
