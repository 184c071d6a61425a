#pragma once
// The shared sections of a common measurement file (.smf): the data code, the
// head with the device codes, the configuration section with its three public
// sections, and the data directory. Each is a fixed byte record written and
// read whole; every count, length and offset taken from a file is checked
// against the bytes the file really holds before it is used.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Bytes.h"

class CDevice;
class CFileEx;

// The part of a device's recording to save: the device's Save interprets it.
struct _DEVICE_REC_RANGE {
    int64_t start = 0;
    int64_t end = 0;
};

// Version of the file layout as three numbers, compared as numbers so that
// 2.10 counts as newer than 2.9.
struct SmfVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    auto operator<=>(const SmfVersion&) const = default;
};
// The version this framework writes ("2.5.0").
SmfVersion CurrentSmfVersion();
// Parses "%d.%d.%d" with missing parts as 0; false for text that is no version.
bool ParseSmfVersion(const char* text, size_t size, SmfVersion& out);

// Tag fields are 12 bytes: the text, then NUL bytes.
constexpr size_t kSmfTagSize = 12;
void PutSmfTag(uint8_t* field, const char* tag);
// True when the first n bytes of the field equal the tag's first n bytes (n = 0: all 12).
bool SmfTagIs(const uint8_t* field, const char* tag, size_t n = 0);

// Position 0: two 32-bit data codes (0 recording, 1 instrument conversion, 2 CSV import).
class CDataCode {
public:
    int Save(CFileEx& file, int32_t first, int32_t second);
    int Load(CFileEx& file);
    void GetDataCode(int32_t& first, int32_t& second) const;

private:
    platform::ByteRecord<8> m_rec;
};

// Position 8: "//AAA-HEAD", the writer's version, the two section addresses
// and the device codes.
class CDataHead {
public:
    static constexpr size_t kSize = 44;
    CDataHead();

    int Save(CFileEx& file, int n, const int32_t* codes);
    int Save(CFileEx& file, int n, CDevice* const* devices);
    // Refuses a wrong tag, a version newer than this framework's, and a
    // device count the file cannot hold.
    int Load(CFileEx& file);

    int SetDeviceNum(int n);
    int GetDeviceNum() const { return int(m_codes.size()); }
    void SetDeviceCode(int i, int32_t code);
    int32_t GetDeviceType(int i) const;
    int64_t GetConfigAddr() const { return m_rec.I32(24); }
    void SetConfigAddr(int64_t a) { m_rec.SetI32(24, int32_t(a)); }
    int64_t GetDataAddr() const { return m_rec.I32(28); }
    void SetDataAddr(int64_t a) { m_rec.SetI32(28, int32_t(a)); }
    SmfVersion GetVersion() const { return m_version; }
    std::string GetVersionText() const;

private:
    platform::ByteRecord<kSize> m_rec;
    std::vector<int32_t> m_codes;
    SmfVersion m_version;
};

// "//PUB-MEAS": the measurement text, the measuring time and the sampling period.
class CDataPubMeas {
public:
    static constexpr int kSize = 100;
    CDataPubMeas();
    int Save(CFileEx& file);
    int Load(CFileEx& file);
    int GetSize() const { return kSize; }

    // Splits a duration in microseconds into days ... microseconds.
    void SetMeasTime(int64_t microseconds);
    int32_t GetMeasTimeField(int i) const { return m_rec.I32(60 + size_t(i) * 4); } // 0 days .. 5 us
    std::string GetMeasText() const; // UTF-8
    void SetMeasText(const std::string& utf8);
    int32_t GetPeriod() const { return m_rec.I32(84); }
    void SetPeriod(int32_t v) { m_rec.SetI32(84, v); }
    int32_t GetPeriodExp() const { return m_rec.I32(88); }
    void SetPeriodExp(int32_t v) { m_rec.SetI32(88, v); }
    // The period in microseconds (value x 1000^exponent); 0 when out of range.
    uint32_t GetPeriodMicroseconds() const;
    platform::ByteRecord<kSize>& Record() { return m_rec; }
    const platform::ByteRecord<kSize>& Record() const { return m_rec; }

private:
    platform::ByteRecord<kSize> m_rec;
};

// "//PUB-TRIG": T bytes of trigger data behind a 16-byte header.
class CDataPubTrig {
public:
    CDataPubTrig();
    int Save(CFileEx& file);
    // Refuses a length that is negative or runs past the end of the file.
    int Load(CFileEx& file);
    int GetSize() const { return int(m_data.size()) + 16; }
    const std::vector<uint8_t>& GetData() const { return m_data; }
    void SetData(const std::vector<uint8_t>& data) { m_data = data; }

private:
    platform::ByteRecord<16> m_head;
    std::vector<uint8_t> m_data;
};

// "//PUB-ALRM": a header with length 0.
class CDataPubAlrm {
public:
    CDataPubAlrm();
    int Save(CFileEx& file);
    int Load(CFileEx& file);
    int GetSize() const { return 16; }

private:
    platform::ByteRecord<16> m_rec;
};

// "//CONFIG": the offsets of the three public sections from its own start.
class CDataConfig {
public:
    static constexpr size_t kSize = 28;
    CDataConfig();
    int Save(CFileEx& file, CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm);
    int LoadAddress(CFileEx& file, int64_t address);
    int Load(CFileEx& file, CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm);
    int64_t GetAddress() const { return m_address; }

private:
    int64_t m_address = -1;
    platform::ByteRecord<kSize> m_rec;
};

// "//DATAINF": per device, the position of its first section relative to
// the first byte of the table.
class CDataInf {
public:
    // Called before each device is saved; false stops the save.
    using Callback = int (*)(int index, void* param);
    CDataInf();
    int Save(CFileEx& file, int n, CDevice* const* devices, const _DEVICE_REC_RANGE* ranges, Callback callback,
             void* param);
    // Checks the tag and that the table and each entry lie inside the file.
    int LoadAddress(CFileEx& file, int64_t address, int expectedCount);
    int64_t GetInfAddr(int i) const;
    int GetCount() const { return int(m_entries.size()); }

private:
    int64_t m_address = -1;
    platform::ByteRecord<16> m_head;
    std::vector<int64_t> m_entries;
};
