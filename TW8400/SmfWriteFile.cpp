#include "TW8400/SmfWriteFile.h"

#include "platform/core/Bytes.h"
#include "platform/core/Paths.h"

bool CSmfWriteFile::Open(const char* path)
{
    m_file.Close();
    m_path = path ? path : "";
    return !m_path.empty() && m_file.Open(m_path.c_str(), CFileEx::modeCreate | CFileEx::modeWrite);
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
                    m_file.Seek(8, 0) == 8 && m_head.Save(m_file, 1, &m_deviceCode);
    m_file.Close();
    return ok;
}

void CSmfWriteFile::Discard()
{
    m_file.Close();
    if (!m_path.empty())
        platform::RemoveFile(m_path);
}
