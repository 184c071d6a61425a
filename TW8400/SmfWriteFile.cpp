#include "TW8400/SmfWriteFile.h"

#include <cstdio>
#include <random>

#include "platform/core/Bytes.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"

bool CSmfWriteFile::Open(const char* path)
{
    Discard();
    m_path = path ? path : "";
    if (m_path.empty() || platform::IsDirectory(m_path))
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

bool CSmfWriteFile::WriteAt(int64_t pos, const void* data, int64_t n)
{
    return m_file.Seek(pos, 0) == pos && Write(data, n);
}

bool CSmfWriteFile::WriteHeadSections(const DEVICE_COMMON& common, int64_t periodUs)
{
    m_deviceCode = common.GetDeviceCode();
    m_periodUs = periodUs;
    m_meas.SetPeriod(int32_t(periodUs));
    m_meas.SetPeriodExp(0);
    m_meas.SetMeasTime(periodUs * common.GetSampleCount());
    if (!m_code.Save(m_file, 1, 0) || !m_head.Save(m_file, 1, &m_deviceCode))
        return false;
    m_configPos = m_file.GetPosition();
    m_head.SetConfigAddr(m_configPos);
    if (!m_config.Save(m_file, m_meas, m_trig, m_alrm))
        return false;
    m_head.SetDataAddr(m_file.GetPosition());
    uint8_t inf[24] = {};
    PutSmfTag(inf, "//DATAINF");
    platform::PutI32LE(inf + 12, 8);
    platform::PutI64LE(inf + 16, 8);
    return Write(inf, sizeof inf);
}

bool CSmfWriteFile::WriteDeviceSection(DEVICE_COMMON& common, const uint8_t* ext, size_t extSize,
                                       const std::vector<AMP_INF>& channels)
{
    m_devicePos = m_file.GetPosition();
    if (m_devicePos < 0 || !Write(common.data(), DEVICE_COMMON::kSize) || !Write(ext, int64_t(extSize)))
        return false;
    common.SetChannelRecordPosition(int32_t(m_file.GetPosition() - m_devicePos));
    // The channel sections in one write, straight from the records: they
    // are bytes only, so the list holds the sections one after the other.
    static_assert(sizeof(AMP_INF) == AMP_INF::kSize && alignof(AMP_INF) == 1);
    if (!channels.empty() && !Write(channels.front().data(), int64_t(channels.size() * AMP_INF::kSize)))
        return false;
    const int64_t dataPos = m_file.GetPosition();
    common.SetDataPosition(int32_t(dataPos - m_devicePos));
    if (!WriteAt(m_devicePos, common.data(), DEVICE_COMMON::kSize) || m_file.Seek(dataPos, 0) != dataPos)
        return false;
    uint8_t dataHead[20] = {};
    PutSmfTag(dataHead, "//DATA-0001");
    platform::PutI64LE(dataHead + 12, 11);
    return Write(dataHead, sizeof dataHead);
}

bool CSmfWriteFile::UpdateHead(const DEVICE_COMMON& common, const uint8_t* ext, size_t extSize)
{
    m_meas.SetMeasTime(m_periodUs * common.GetSampleCount());
    const bool ok = WriteAt(m_devicePos, common.data(), DEVICE_COMMON::kSize) && Write(ext, int64_t(extSize)) &&
                    m_file.Seek(m_configPos, 0) == m_configPos && m_config.Save(m_file, m_meas, m_trig, m_alrm) &&
                    m_file.Seek(8, 0) == 8 && m_head.Save(m_file, 1, &m_deviceCode) && MoveIntoPlace();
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
