// The shared sections of a common measurement file.

#include "framework/MeasureFileSections.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "framework/Device.h"
#include "framework/FileEx.h"
#include "platform/core/Text.h"

namespace {

// Succeeds only when the whole count arrives, so a short read counts as failure. A count of 0
// succeeds without touching the file, which lets callers pass the null data() of an empty vector.
bool ReadExact(CFileEx& file, void* buffer, int64_t count)
{
    return count == 0 || file.Read(buffer, count) == count;
}

bool WriteExact(CFileEx& file, const void* buffer, int64_t count)
{
    return count == 0 || file.Write(buffer, count) == count;
}

// Bytes between the current position and the end of the file; -1 when
// either cannot be had.
int64_t Remaining(CFileEx& file)
{
    const int64_t length = file.GetLength();
    const int64_t pos = file.GetPosition();
    if (length < 0 || pos < 0)
        return -1;
    // A position past the end gives 0, not a negative number, so callers can keep -1 for
    // "unknown".
    return pos <= length ? length - pos : 0;
}

// Seeks to an absolute position that must lie inside the file with room for
// `need` bytes behind it.
bool SeekInside(CFileEx& file, int64_t position, int64_t need)
{
    const int64_t length = file.GetLength();
    // The room is tested as length - position, after position <= length is known, because position
    // + need could overflow when the position comes from a damaged file.
    if (position < 0 || need < 0 || length < 0 || position > length || length - position < need)
        return false;
    return file.Seek(position, 0) == position;
}

} // namespace

// ---- versions and tags ----

SmfVersion CurrentSmfVersion() { return {2, 5, 0}; }

// Accepts one to three numbers separated by dots; parts left out stay 0, so "2.5" gives 2.5.0, and
// a dot at the end is tolerated. A fourth part leaves p short of end and fails. The text needs no
// terminator within size, and out is written only on success.
bool ParseSmfVersion(const char* text, size_t size, SmfVersion& out)
{
    const size_t len = strnlen(text, size);
    const char* p = text;
    const char* end = text + len;
    int parts[3] = {0, 0, 0};
    int n = 0;
    while (p < end && n < 3) {
        auto [next, ec] = std::from_chars(p, end, parts[n]);
        // from_chars accepts a minus sign, hence the extra test for negative parts.
        if (ec != std::errc() || parts[n] < 0)
            return false;
        ++n;
        p = next;
        if (p < end) {
            if (*p != '.')
                return false;
            ++p;
        }
    }
    if (n == 0 || p != end)
        return false;
    out = {parts[0], parts[1], parts[2]};
    return true;
}

// The rest of the field is zeroed, which SmfTagIs relies on when it compares whole fields. A tag
// that fills the field gets no terminator.
void PutSmfTag(uint8_t* field, const char* tag)
{
    std::memset(field, 0, kSmfTagSize);
    std::memcpy(field, tag, strnlen(tag, kSmfTagSize));
}

// With n of 0, or beyond the field, the whole field is compared, zero padding included; a smaller
// n compares only that many leading bytes.
bool SmfTagIs(const uint8_t* field, const char* tag, size_t n)
{
    uint8_t expected[kSmfTagSize];
    PutSmfTag(expected, tag);
    const size_t count = n == 0 || n > kSmfTagSize ? kSmfTagSize : n;
    return std::memcmp(field, expected, count) == 0;
}

// ---- data code ----

int CDataCode::Save(CFileEx& file, int32_t first, int32_t second)
{
    m_rec.SetI32(0, first);
    m_rec.SetI32(4, second);
    return WriteExact(file, m_rec.data(), 8) ? 1 : 0;
}

int CDataCode::Load(CFileEx& file) { return ReadExact(file, m_rec.data(), 8) ? 1 : 0; }

void CDataCode::GetDataCode(int32_t& first, int32_t& second) const
{
    first = m_rec.I32(0);
    second = m_rec.I32(4);
}

// ---- head ----

CDataHead::CDataHead()
{
    PutSmfTag(m_rec.data(), "//AAA-HEAD");
    // 28 is the length of a head without device codes; Save adds 4 for each code, so three devices
    // give 40.
    m_rec.SetU32(12, 28);
    m_version = CurrentSmfVersion();
}

std::string CDataHead::GetVersionText() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d", m_version.major, m_version.minor, m_version.build);
    return text;
}

int CDataHead::SetDeviceNum(int n)
{
    if (n < 0)
        return 0;
    // Sets every code to 0, including those held before, so the codes must be set after the count.
    m_codes.assign(size_t(n), 0);
    return 1;
}

void CDataHead::SetDeviceCode(int i, int32_t code)
{
    if (i >= 0 && size_t(i) < m_codes.size())
        m_codes[size_t(i)] = code;
}

int32_t CDataHead::GetDeviceType(int i) const
{
    // An index out of range gives 0, the same value the device overload of Save stores for a
    // missing device.
    return i >= 0 && size_t(i) < m_codes.size() ? m_codes[size_t(i)] : 0;
}

int CDataHead::Save(CFileEx& file, int n, const int32_t* codes)
{
    // The upper limit keeps 28 + 4 * n within a signed 32-bit length.
    if (n < 0 || (n > 0 && !codes) || n > (INT32_MAX - 28) / 4)
        return 0;
    // The head is written as the current version even when it was loaded from an older file.
    m_version = CurrentSmfVersion();
    const std::string version = GetVersionText();
    PutSmfTag(m_rec.data(), "//AAA-HEAD");
    m_rec.SetU32(12, uint32_t(28 + 4 * n));
    uint8_t versionField[8] = {};
    // At most 7 characters are copied, so the 8-byte field keeps a closing zero.
    std::memcpy(versionField, version.data(), std::min<size_t>(version.size(), 7));
    m_rec.SetBytes(16, versionField, 8);
    m_rec.SetI32(40, n);
    // The overload below passes this object's own array, and a vector must not be assigned from
    // its own elements. In that case n must not exceed the codes held.
    if (codes != m_codes.data())
        m_codes.assign(codes, codes + n);
    std::vector<uint8_t> bytes(kSize + size_t(n) * 4);
    std::memcpy(bytes.data(), m_rec.data(), kSize);
    for (int i = 0; i < n; ++i)
        platform::PutI32LE(bytes.data() + kSize + size_t(i) * 4, m_codes[size_t(i)]);
    return WriteExact(file, bytes.data(), int64_t(bytes.size())) ? 1 : 0;
}

int CDataHead::Save(CFileEx& file, int n, CDevice* const* devices)
{
    if (n < 0)
        return 0;
    // A missing device keeps its place with code 0, so that the codes stay
    // in device order.
    std::vector<int32_t> codes(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        if (!devices || !devices[i])
            continue;
        DEVICE_COMMON common;
        devices[i]->GetDeviceCommonInf(common);
        codes[size_t(i)] = common.GetDeviceCode();
    }
    // Stored first so that the other overload sees its own array and skips the copy.
    m_codes = codes;
    return Save(file, n, m_codes.data());
}

// The codes and the version are replaced only after every check has passed; the raw record is read
// in place before them.
int CDataHead::Load(CFileEx& file)
{
    if (!ReadExact(file, m_rec.data(), kSize))
        return 0;
    if (!SmfTagIs(m_rec.data(), "//AAA-HEAD"))
        return 0;
    uint8_t versionField[8];
    m_rec.GetBytes(16, versionField, 8);
    SmfVersion version;
    if (!ParseSmfVersion(reinterpret_cast<const char*>(versionField), 8, version))
        return 0;
    if (version > CurrentSmfVersion())
        return 0;
    const int32_t n = m_rec.I32(40);
    const int64_t rest = Remaining(file);
    // The count comes from the file, so it is checked against the bytes left before memory is
    // allocated for it. The 64-bit product cannot overflow.
    if (n < 0 || rest < 0 || int64_t(n) * 4 > rest)
        return 0;
    std::vector<uint8_t> bytes(size_t(n) * 4);
    if (!ReadExact(file, bytes.data(), int64_t(bytes.size())))
        return 0;
    m_codes.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        m_codes[size_t(i)] = platform::GetI32LE(bytes.data() + size_t(i) * 4);
    m_version = version;
    return 1;
}

// ---- public sections ----

CDataPubMeas::CDataPubMeas()
{
    PutSmfTag(m_rec.data(), "//PUB-MEAS");
    m_rec.SetU32(12, 84);
}

int CDataPubMeas::Save(CFileEx& file)
{
    PutSmfTag(m_rec.data(), "//PUB-MEAS");
    m_rec.SetU32(12, 84);
    return WriteExact(file, m_rec.data(), kSize) ? 1 : 0;
}

int CDataPubMeas::Load(CFileEx& file)
{
    // Read into a local record, so a failed load leaves the values held before unchanged.
    platform::ByteRecord<kSize> rec;
    if (!ReadExact(file, rec.data(), kSize) || !SmfTagIs(rec.data(), "//PUB-MEAS"))
        return 0;
    m_rec = rec;
    return 1;
}

// Splits microseconds into days, hours, minutes, seconds, milliseconds and microseconds, six
// 32-bit fields from offset 60. 90061001002 becomes 1, 1, 1, 1, 1, 2. Negative times are stored as
// zero.
void CDataPubMeas::SetMeasTime(int64_t t)
{
    if (t < 0)
        t = 0;
    const int64_t units[] = {86400000000LL, 3600000000LL, 60000000LL, 1000000LL, 1000LL, 1LL};
    for (size_t i = 0; i < 6; ++i) {
        const int64_t v = t / units[i];
        t -= v * units[i];
        m_rec.SetI32(60 + i * 4, int32_t(v));
    }
}

std::string CDataPubMeas::GetMeasText() const { return platform::GetCp932Field(m_rec.data() + 16, 32); }

void CDataPubMeas::SetMeasText(const std::string& utf8)
{
    uint8_t field[32] = {};
    platform::PutCp932Field(field, 32, utf8);
    // The last byte is forced to zero, so the text takes at most 31 bytes in code page 932, where
    // a character may need two.
    field[31] = 0;
    m_rec.SetBytes(16, field, 32);
}

// The period is the value times 1000 to the power of the exponent: 5 with exponent 1 gives 5000. A
// result beyond 32 bits, such as 5000 with exponent 2, gives 0, as do values out of range, so 0
// does not tell a zero period from an unusable one.
uint32_t CDataPubMeas::GetPeriodMicroseconds() const
{
    const int32_t value = GetPeriod();
    const int32_t exponent = GetPeriodExp();
    if (value < 0 || exponent < 0 || exponent > 3)
        return 0;
    uint64_t period = uint64_t(value);
    for (int32_t i = 0; i < exponent; ++i)
        period *= 1000;
    return period > UINT32_MAX ? 0 : uint32_t(period);
}

CDataPubTrig::CDataPubTrig() { PutSmfTag(m_head.data(), "//PUB-TRIG"); }

int CDataPubTrig::Save(CFileEx& file)
{
    if (m_data.size() > size_t(INT32_MAX - 16))
        return 0;
    PutSmfTag(m_head.data(), "//PUB-TRIG");
    // The length counts only the data behind the 16-byte head and is taken from the data at each
    // save.
    m_head.SetI32(12, int32_t(m_data.size()));
    return WriteExact(file, m_head.data(), 16) && WriteExact(file, m_data.data(), int64_t(m_data.size())) ? 1 : 0;
}

int CDataPubTrig::Load(CFileEx& file)
{
    // The old data is dropped before anything is read, so after a failed load the section is empty
    // rather than unchanged.
    m_data.clear();
    m_data.shrink_to_fit();
    platform::ByteRecord<16> head;
    if (!ReadExact(file, head.data(), 16) || !SmfTagIs(head.data(), "//PUB-TRIG"))
        return 0;
    const int32_t length = head.I32(12);
    const int64_t rest = Remaining(file);
    // Checked before the allocation, so a damaged length cannot ask for more memory than the file
    // has bytes left.
    if (length < 0 || rest < 0 || length > rest)
        return 0;
    std::vector<uint8_t> data(static_cast<size_t>(length));
    if (!ReadExact(file, data.data(), length))
        return 0;
    m_head = head;
    m_data = std::move(data);
    return 1;
}

CDataPubAlrm::CDataPubAlrm() { PutSmfTag(m_rec.data(), "//PUB-ALRM"); }

int CDataPubAlrm::Save(CFileEx& file)
{
    PutSmfTag(m_rec.data(), "//PUB-ALRM");
    // The length is 0 because nothing follows the 16 bytes of this section.
    m_rec.SetI32(12, 0);
    return WriteExact(file, m_rec.data(), 16) ? 1 : 0;
}

int CDataPubAlrm::Load(CFileEx& file)
{
    platform::ByteRecord<16> rec;
    if (!ReadExact(file, rec.data(), 16) || !SmfTagIs(rec.data(), "//PUB-ALRM"))
        return 0;
    m_rec = rec;
    return 1;
}

// ---- configuration ----

CDataConfig::CDataConfig()
{
    PutSmfTag(m_rec.data(), "//CONFIG");
    // 12 is the size of the three 32-bit section offsets at 16, 20 and 24.
    m_rec.SetU32(12, 12);
}

int CDataConfig::Save(CFileEx& file, CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm)
{
    // Kept because Load finds the header again through this address, and the offsets count from
    // it.
    m_address = file.GetPosition();
    if (m_address < 0)
        return 0;
    PutSmfTag(m_rec.data(), "//CONFIG");
    m_rec.SetU32(12, 12);
    m_rec.SetI32(16, int32_t(kSize));
    // The offsets are worked out before the sections are written, so each GetSize must match what
    // that section's Save writes, and the order of the saves below must stay the same.
    m_rec.SetI32(20, int32_t(kSize) + meas.GetSize());
    m_rec.SetI32(24, int32_t(kSize) + meas.GetSize() + trig.GetSize());
    if (!WriteExact(file, m_rec.data(), kSize))
        return 0;
    return meas.Save(file) && trig.Save(file) && alrm.Save(file) ? 1 : 0;
}

int CDataConfig::LoadAddress(CFileEx& file, int64_t address)
{
    platform::ByteRecord<kSize> rec;
    if (!SeekInside(file, address, kSize) || !ReadExact(file, rec.data(), kSize) || !SmfTagIs(rec.data(), "//CONFIG"))
        return 0;
    m_rec = rec;
    m_address = address;
    return 1;
}

// Needs the address set by an earlier LoadAddress or Save. The sections are filled one after
// another, so a failure at a later one leaves the earlier ones already replaced.
int CDataConfig::Load(CFileEx& file, CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm)
{
    if (!LoadAddress(file, m_address))
        return 0;
    const int32_t offsets[3] = {m_rec.I32(16), m_rec.I32(20), m_rec.I32(24)};
    // For the trigger section only its 16-byte head is required here; its Load checks the data
    // length itself.
    const int64_t sizes[3] = {CDataPubMeas::kSize, 16, 16};
    for (int i = 0; i < 3; ++i) {
        // Seeking to each offset, instead of reading on, allows gaps between the sections or
        // another order in the file.
        if (offsets[i] < 0 || !SeekInside(file, m_address + offsets[i], sizes[i]))
            return 0;
        const int ok = i == 0 ? meas.Load(file) : i == 1 ? trig.Load(file) : alrm.Load(file);
        if (!ok)
            return 0;
    }
    return 1;
}

// ---- data directory ----

CDataInf::CDataInf() { PutSmfTag(m_head.data(), "//DATAINF"); }

// Writes a table of zeros, then the devices' sections while noting where each begins, and finally
// goes back to fill in the table. Offsets count from the table: with the header at 1000 and two
// devices, the table starts at 1016 and the first section at 1032, so its entry is 16.
int CDataInf::Save(CFileEx& file, int n, CDevice* const* devices, const _DEVICE_REC_RANGE* ranges, Callback callback,
                   void* param)
{
    if (n < 0 || n > (INT32_MAX / 8))
        return 0;
    m_address = file.GetPosition();
    if (m_address < 0)
        return 0;
    PutSmfTag(m_head.data(), "//DATAINF");
    m_head.SetI32(12, 8 * n);
    if (!WriteExact(file, m_head.data(), 16))
        return 0;
    const int64_t table = file.GetPosition();
    if (table < 0)
        return 0;
    std::vector<uint8_t> bytes(size_t(n) * 8, 0);
    if (!WriteExact(file, bytes.data(), int64_t(bytes.size())))
        return 0;
    m_entries.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const int64_t pos = file.GetPosition();
        if (pos < 0)
            return 0;
        // Noted before the callback runs, so a callback that moved the file position would make
        // the entry wrong.
        m_entries[size_t(i)] = pos - table;
        // A callback returning 0 ends the save with the table still zero in the file.
        if (callback && !callback(i, param))
            return 0;
        if (devices) {
            // Unlike the head, which stores code 0 for a missing device, the directory fails on
            // one.
            if (!devices[i])
                return 0;
            const int64_t start = ranges ? ranges[i].start : 0;
            const int64_t end = ranges ? ranges[i].end : 0;
            if (!devices[i]->Save(file, start, end, i))
                return 0;
        }
    }
    // Remembered so that the file can be left behind the last section, where further writing would
    // continue, and not behind the table.
    const int64_t endPos = file.GetPosition();
    if (endPos < 0 || file.Seek(table, 0) != table)
        return 0;
    for (int i = 0; i < n; ++i)
        platform::PutI64LE(bytes.data() + size_t(i) * 8, m_entries[size_t(i)]);
    if (!WriteExact(file, bytes.data(), int64_t(bytes.size())))
        return 0;
    return file.Seek(endPos, 0) == endPos ? 1 : 0;
}

// expectedCount is the number of devices in the head. The members change only once the table and
// every entry have passed, so a failure keeps the directory held before.
int CDataInf::LoadAddress(CFileEx& file, int64_t address, int expectedCount)
{
    platform::ByteRecord<16> head;
    if (!SeekInside(file, address, 16) || !ReadExact(file, head.data(), 16) || !SmfTagIs(head.data(), "//DATAINF"))
        return 0;
    const int32_t length = head.I32(12);
    const int64_t rest = Remaining(file);
    // The table must hold exactly the devices of the head and lie in the file.
    if (length < 0 || length % 8 != 0 || length / 8 != expectedCount || rest < 0 || length > rest)
        return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!ReadExact(file, bytes.data(), length))
        return 0;
    const int64_t fileLength = file.GetLength();
    std::vector<int64_t> entries(size_t(length / 8));
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries count from the table at address + 16, so that much is taken off the file length
        // for the bound. An entry exactly at the end of the file still passes.
        entries[i] = platform::GetI64LE(bytes.data() + i * 8);
        // Each device's first section must begin inside the file.
        if (entries[i] < 0 || entries[i] > fileLength - (address + 16))
            return 0;
    }
    m_head = head;
    m_address = address;
    m_entries = std::move(entries);
    return 1;
}

int64_t CDataInf::GetInfAddr(int i) const
{
    if (i < 0 || size_t(i) >= m_entries.size() || m_address < 0)
        return -1;
    // Turns the stored offset into an absolute file position: address 1000 and entry 16 give 1032.
    return m_address + 16 + m_entries[size_t(i)];
}
