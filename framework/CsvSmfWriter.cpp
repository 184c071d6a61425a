#include "framework/CsvSmfWriter.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/Bytes.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"

namespace {

// Samples go to the file in writes of this size.
constexpr size_t kWriteBytes = size_t(4) << 20;
// The data code of files the CSV import made.
constexpr int32_t kImportDataCode = 2;
constexpr int32_t kDataHeadSize = 20;

} // namespace

bool CCsvSmfWriter::Open(const std::string& destination, std::string* error)
{
    Discard();
    m_destination = platform::NormalizeSeparators(destination);
    if (platform::FileName(m_destination).empty() || platform::IsDirectory(m_destination)) {
        if (error)
            *error = "no file name in " + destination;
        return false;
    }
    // The rename at the end would replace a file the user protected as
    // readily as any other.
    if (!platform::MayReplaceFile(m_destination, error))
        return false;
    // A folder of our own beside the destination, on its file system: the
    // file in it is ours alone, and the rename moves it into place whole.
    const std::string dir = platform::FileDir(m_destination);
    m_folder = platform::CreateUniqueFolder(dir.empty() ? "." : dir, ".kx-import-", error);
    if (m_folder.empty())
        return false;
    m_temp = platform::JoinPath(m_folder, platform::FileName(m_destination));
    if (!m_file.Open(m_temp.c_str(), CFileEx::modeCreate | CFileEx::modeWrite)) {
        if (error)
            *error = "cannot write " + m_temp;
        Discard();
        return false;
    }
    // The block grows with the samples: a small file's import never makes
    // one of kWriteBytes.
    m_sampleBytes = 0;
    return true;
}

void CCsvSmfWriter::SetPeriod(uint32_t periodUs)
{
    m_periodUs = periodUs;
    // The section holds a signed value with a power of 1000: periods beyond
    // its range are kept in milliseconds.
    if (periodUs <= uint32_t(std::numeric_limits<int32_t>::max())) {
        m_meas.SetPeriod(int32_t(periodUs));
        m_meas.SetPeriodExp(0);
    } else {
        m_meas.SetPeriod(int32_t((periodUs + 500u) / 1000u));
        m_meas.SetPeriodExp(1);
    }
}

bool CCsvSmfWriter::WriteFront(DEVICE_COMMON& common, const std::vector<AMP_INF>& channels, uint32_t periodUs)
{
    SetPeriod(periodUs);
    m_meas.SetMeasTime(0);
    const int32_t code = common.GetDeviceCode();
    if (!m_file.IsOpen() || !m_code.Save(m_file, kImportDataCode, 0) || !m_head.Save(m_file, 1, &code))
        return false;
    m_configPos = m_file.GetPosition();
    m_head.SetConfigAddr(m_configPos);
    if (!m_config.Save(m_file, m_meas, m_trig, m_alrm))
        return false;
    m_head.SetDataAddr(m_file.GetPosition());

    // The device's sections follow the directory, all sizes known now.
    struct Device {
        CCsvSmfWriter* self;
        DEVICE_COMMON* common;
        const std::vector<AMP_INF>* channels;
    } device{this, &common, &channels};
    CDataInf inf;
    const auto writeDevice = [](int, void* param) -> int {
        auto& d = *static_cast<Device*>(param);
        CFileEx& file = d.self->m_file;
        d.self->m_devicePos = file.GetPosition();
        const int64_t channelBytes = int64_t(d.channels->size()) * int64_t(AMP_INF::kSize);
        d.common->SetChannelRecordPosition(int32_t(DEVICE_COMMON::kSize));
        d.common->SetDataPosition(int32_t(DEVICE_COMMON::kSize + channelBytes));
        if (file.Write(d.common->data(), DEVICE_COMMON::kSize) != int64_t(DEVICE_COMMON::kSize))
            return 0;
        for (const AMP_INF& a : *d.channels)
            if (file.Write(a.data(), AMP_INF::kSize) != int64_t(AMP_INF::kSize))
                return 0;
        d.self->m_dataHeadPos = file.GetPosition();
        uint8_t head[kDataHeadSize] = {};
        char tag[32];
        std::snprintf(tag, sizeof tag, "%s%04d", "//DATA-", d.common->GetIndex() + 1);
        PutSmfTag(head, tag);
        return file.Write(head, kDataHeadSize) == kDataHeadSize ? 1 : 0;
    };
    return inf.Save(m_file, 1, nullptr, nullptr, writeDevice, &device) != 0;
}

bool CCsvSmfWriter::Flush()
{
    if (m_pending.empty())
        return true;
    // The block comes back with a written block's room when there is one;
    // else it grows with the next samples.
    return m_spool.Put(m_pending);
}

bool CCsvSmfWriter::WriteSamples(const void* data, size_t bytes)
{
    m_sampleBytes += int64_t(bytes);
    const auto* p = static_cast<const uint8_t*>(data);
    m_pending.insert(m_pending.end(), p, p + bytes);
    return m_pending.size() < kWriteBytes || Flush();
}

bool CCsvSmfWriter::WriteAt(int64_t position, const void* data, int64_t bytes)
{
    return m_file.Seek(position, 0) == position && m_file.Write(data, bytes) == bytes;
}

bool CCsvSmfWriter::Finish(const DEVICE_COMMON& common, int64_t lines, std::string* error)
{
    // The measuring time saturates where microseconds no longer fit.
    const int64_t limit = std::numeric_limits<int64_t>::max() / std::max<int64_t>(m_periodUs, 1);
    m_meas.SetMeasTime(lines > limit ? std::numeric_limits<int64_t>::max() : lines * int64_t(m_periodUs));
    uint8_t head[kDataHeadSize] = {};
    char tag[32];
    std::snprintf(tag, sizeof tag, "%s%04d", "//DATA-", common.GetIndex() + 1);
    PutSmfTag(head, tag);
    platform::PutI64LE(head + 12, m_sampleBytes);
    const int32_t code = common.GetDeviceCode();
    // Every sample is in the file before anything is written in place.
    bool ok = Flush();
    ok = m_spool.Close() && ok;
    ok = ok && WriteAt(m_devicePos, common.data(), DEVICE_COMMON::kSize) &&
              WriteAt(m_dataHeadPos, head, kDataHeadSize) && m_file.Seek(8, 0) == 8 && m_head.Save(m_file, 1, &code) &&
              m_file.GetPosition() == m_configPos && m_config.Save(m_file, m_meas, m_trig, m_alrm);
    // A file that is replaced is never given up for one still in the cache
    // only; a new one costs nothing when lost that way (the text is still
    // there to import), so it is not made to wait for the disk.
    if (ok && platform::FileExists(m_destination))
        ok = platform::SyncFile(m_file.GetFileHandle());
    m_file.Close();
    if (ok)
        ok = platform::RenameFile(m_temp, m_destination, error);
    else if (error)
        *error = "writing " + m_temp + " failed";
    if (!ok) {
        Discard();
        return false;
    }
    m_temp.clear();
    Discard();
    return true;
}

void CCsvSmfWriter::Discard()
{
    m_spool.Close();
    m_file.Close();
    if (!m_temp.empty())
        platform::RemoveFile(m_temp);
    if (!m_folder.empty())
        platform::RemoveFolder(m_folder);
    m_temp.clear();
    m_folder.clear();
    m_pending.clear();
}
