#pragma once
// CCsvSmfWriter: the measurement file that the CSV import makes of a text
// file: one device of the import's own kind, its channel records and its
// samples. It is written under a temporary name beside the destination and
// moved over it only when complete, so that an import that fails or is
// given up leaves no file behind and keeps a file of that name as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/AmpInf.h"
#include "framework/DeviceCommon.h"
#include "framework/FileEx.h"
#include "framework/FileSpool.h"
#include "framework/MeasureFileSections.h"

class CCsvSmfWriter {
public:
    CCsvSmfWriter() = default;
    ~CCsvSmfWriter() { Discard(); }
    CCsvSmfWriter(const CCsvSmfWriter&) = delete;
    CCsvSmfWriter& operator=(const CCsvSmfWriter&) = delete;

    // Makes the temporary file; false with the reason in error, also for a
    // destination the user protected (platform::MayReplaceFile).
    bool Open(const std::string& destination, std::string* error);
    // The head sections for one device sampled every periodUs microseconds,
    // the device's common record (which learns where its channel records
    // and its data lie) and channel records, and the head of its data
    // section; the samples follow.
    bool WriteFront(DEVICE_COMMON& common, const std::vector<AMP_INF>& channels, uint32_t periodUs);
    // Sample bytes, gathered into large writes.
    bool WriteSamples(const void* data, size_t bytes);
    int64_t SampleBytes() const { return m_sampleBytes; }
    // The common record, the data length, the head and the measuring time
    // of lines lines rewritten in place, then the file moved over the
    // destination. False (and nothing left) when a step fails.
    bool Finish(const DEVICE_COMMON& common, int64_t lines, std::string* error);
    // Removes the temporary file: nothing of the import stays.
    void Discard();

private:
    bool Flush();
    bool WriteAt(int64_t position, const void* data, int64_t bytes);
    void SetPeriod(uint32_t periodUs);

    std::string m_destination;
    std::string m_folder; // ours alone, beside the destination
    std::string m_temp;   // the file written, until it is moved into place
    CFileEx m_file;
    CFileSpool m_spool{m_file}; // the samples, written while the next lines are read
    CDataCode m_code;
    CDataHead m_head;
    CDataConfig m_config;
    CDataPubMeas m_meas;
    CDataPubTrig m_trig;
    CDataPubAlrm m_alrm;
    uint32_t m_periodUs = 0;
    int64_t m_configPos = 0;
    int64_t m_devicePos = 0;
    int64_t m_dataHeadPos = 0;
    int64_t m_sampleBytes = 0;
    std::vector<uint8_t> m_pending;
};
