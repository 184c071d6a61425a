#pragma once
// CSmfWriteFile: a common measurement file that an instrument-file
// conversion writes in one go: the head sections, one device's sections
// (its common record, its extension record and a "//CHINF-" section a
// channel), the header of its data section, which the caller fills through
// a record file, and at the end the head again with what the data came to.
// It is written under a temporary name beside the destination and renamed
// over it when complete: a conversion that fails leaves the destination as
// it was.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/AmpInf.h"
#include "framework/DeviceCommon.h"
#include "framework/FileEx.h"
#include "framework/MeasureFileSections.h"

class CSmfWriteFile {
public:
    CSmfWriteFile() = default;
    ~CSmfWriteFile() { Discard(); }
    CSmfWriteFile(const CSmfWriteFile&) = delete;
    CSmfWriteFile& operator=(const CSmfWriteFile&) = delete;

    // Creates the temporary file for path; false when it cannot be (path
    // empty, a folder, or in a folder that does not exist or takes no file).
    bool Open(const char* path);
    CFileEx& File() { return m_file; }
    // The code, head and configuration sections and the device table, for
    // the one device of common sampling every periodUs microseconds; they
    // are written with the device's sections, in one write.
    bool WriteHeadSections(const DEVICE_COMMON& common, int64_t periodUs);
    // The device's common record, its extension (extSize bytes) and its
    // channel records; the common record learns where its channel records
    // and its data begin. Then the header of data section 1, after which
    // the file stands where the data go. Comes right after
    // WriteHeadSections, with nothing written to File() before.
    bool WriteDeviceSection(DEVICE_COMMON& common, const uint8_t* ext, size_t extSize,
                            const std::vector<AMP_INF>& channels);
    // The device's records rewritten in place and the measuring time of
    // common's sample count in the configuration; then the file is closed
    // and renamed over the destination. False, with nothing left of it and
    // the destination as it was, when a step fails.
    bool UpdateHead(const DEVICE_COMMON& common, const uint8_t* ext, size_t extSize);
    // Closes the file and removes it: nothing of a failed conversion stays.
    void Discard();

private:
    bool Write(const void* data, int64_t n) { return m_file.Write(data, n) == n; }
    bool MoveIntoPlace();

    CFileEx m_file;
    std::string m_path; // the destination
    std::string m_temp; // the file written, until it is renamed
    std::vector<uint8_t> m_held; // head sections that go out with the device's
    CDataCode m_code;
    CDataHead m_head;
    CDataConfig m_config;
    CDataPubMeas m_meas;
    CDataPubTrig m_trig;
    CDataPubAlrm m_alrm;
    int32_t m_deviceCode = 0;
    int64_t m_periodUs = 0;
    int64_t m_configPos = 0;
    int64_t m_devicePos = 0;
};
