// CRecordSettings: the settings file beside a temporary record file.

#include "framework/RecordSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "platform/core/File.h"
#include "platform/core/Paths.h"

namespace {

constexpr char kTag[] = "//KX-RECSET";
constexpr char kRecordExt[] = ".tmp";
constexpr char kSettingsExt[] = ".set";
constexpr char kRecordPrefix[] = "$Korundex_Device_";

// The length test comes first, so the iterator never starts before the text. The casts matter
// because tolower is undefined for negative char values.
bool EndsWithIgnoringCase(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && std::equal(text.end() - std::ptrdiff_t(n), text.end(), tail, [](char a, char b) {
               return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b));
           });
}

// The result is false in every case, so a caller can report and fail in one return statement. A
// null error only drops the message.
bool Refuse(std::string* error, const std::string& path, const std::string& why)
{
    if (error)
        *error = path + ": " + why;
    return false;
}

} // namespace

// Computes the common reflected CRC-32: the register starts as all ones and is inverted at the
// end, so empty input gives 0 and the ASCII digits "123456789" give 0xCBF43926. Changing the
// polynomial, start value or final inversion would make Read refuse files already written.
uint32_t CRecordSettings::Checksum(const uint8_t* p, size_t n)
{
    // A byte at a time through a table: the file is written on the
    // reception's thread when a trigger fires.
    static constexpr std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Each round shifts out one bit. 0u - (c & 1u) is all ones when that bit is set and 0
            // otherwise, so the polynomial is applied without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        crc = kTable[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// Replaces a ".tmp" ending in any case and otherwise appends: "a.TMP" gives "a.set", "a.dat" gives
// "a.dat.set". An empty name stays empty, which RemoveFor takes as nothing to do and Write
// refuses.
std::string CRecordSettings::PathFor(const std::string& recordFile)
{
    if (recordFile.empty())
        return {};
    if (EndsWithIgnoringCase(recordFile, kRecordExt))
        return recordFile.substr(0, recordFile.size() - std::strlen(kRecordExt)) + kSettingsExt;
    return recordFile + kSettingsExt;
}

bool CRecordSettings::RemoveFor(const std::string& recordFile, std::string* error)
{
    const std::string path = PathFor(recordFile);
    if (path.empty() || !platform::FileExists(path))
        return true;
    // A failed removal still counts as success when the file is gone afterwards, for example
    // because something else deleted it after the first check.
    return platform::RemoveFile(path, error) || !platform::FileExists(path);
}

bool CRecordSettings::IsSettingsName(const std::string& name)
{
    // The strict comparison demands at least one character between prefix and extension, so the
    // two can't overlap. The prefix must match in case, the extension need not.
    return name.size() > std::strlen(kRecordPrefix) + std::strlen(kSettingsExt) &&
           name.compare(0, std::strlen(kRecordPrefix), kRecordPrefix) == 0 && EndsWithIgnoringCase(name, kSettingsExt);
}

const AMP_INF* CRecordSettings::Find(int32_t number) const
{
    // The binary search needs channels in ascending order of number, which Write and Read both
    // enforce. lower_bound stops at the first number not below the wanted one, so equality is
    // tested separately: with channels 1 and 4, a search for 3 lands on 4 and gives null. The
    // pointer leads into channels and may dangle once that list changes.
    const auto it = std::lower_bound(channels.begin(), channels.end(), number,
                                     [](const Channel& c, int32_t n) { return c.number < n; });
    return it != channels.end() && it->number == number ? &it->inf : nullptr;
}

bool CRecordSettings::Write(const std::string& path, std::string* error) const
{
    if (path.empty())
        return Refuse(error, path, "no file name");
    // Negative channelSlots must be refused before the cast to size_t, which would turn it into a
    // huge limit that any channel count passes.
    if (setup.size() > size_t(kMaxSetupSize) || channelSlots < 0 || channelSlots > kMaxChannelSlots ||
        channels.size() > size_t(channelSlots))
        return Refuse(error, path, "the settings do not fit the file's bounds");
    // What Read would refuse is never written.
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].number < 1 || channels[i].number > channelSlots ||
            (i > 0 && channels[i].number <= channels[i - 1].number))
            return Refuse(error, path,
                          "channel number " + std::to_string(channels[i].number) + " out of order or range");
    // The body is built before the head because the head carries its length and check sum. Its
    // order is the common record, the setup bytes, then the channel entries, and Read walks it in
    // the same order.
    std::string body;
    body.reserve(DEVICE_COMMON::kSize + setup.size() + channels.size() * size_t(kEntrySize));
    body.append(reinterpret_cast<const char*>(common.data()), common.size());
    body.append(reinterpret_cast<const char*>(setup.data()), setup.size());
    for (const Channel& c : channels) {
        // An entry is a four-byte little-endian number followed by the AMP_INF bytes. Read takes
        // the record at offset 4 and advances by kEntrySize, so the layout must change in both
        // places together.
        uint8_t number[4];
        platform::PutI32LE(number, c.number);
        body.append(reinterpret_cast<const char*>(number), 4);
        body.append(reinterpret_cast<const char*>(c.inf.data()), c.inf.size());
    }
    RECORD_SETTINGS_HEAD head;
    // Copies the 11 characters without their NUL. Read compares 12 bytes, so the byte behind the
    // tag has to be zero.
    head.SetBytes(RECORD_SETTINGS_HEAD::kTag, kTag, std::strlen(kTag));
    head.SetI32(RECORD_SETTINGS_HEAD::kVersion, kVersion);
    head.SetI32(RECORD_SETTINGS_HEAD::kHeadSize, int32_t(RECORD_SETTINGS_HEAD::kSize));
    head.SetI32(RECORD_SETTINGS_HEAD::kCommonSize, int32_t(DEVICE_COMMON::kSize));
    head.SetI32(RECORD_SETTINGS_HEAD::kSetupSize, int32_t(setup.size()));
    head.SetI32(RECORD_SETTINGS_HEAD::kChannelSlots, channelSlots);
    head.SetI32(RECORD_SETTINGS_HEAD::kChannelCount, int32_t(channels.size()));
    head.SetI32(RECORD_SETTINGS_HEAD::kChannelRecordSize, int32_t(AMP_INF::kSize));
    head.SetU32(RECORD_SETTINGS_HEAD::kGeneralSampleTime, generalSampleTime);
    head.SetI64(RECORD_SETTINGS_HEAD::kBodyLength, int64_t(body.size()));
    // The check sum covers the body alone; Read tests the tag, version, sizes and counts of the
    // head one by one.
    head.SetU32(RECORD_SETTINGS_HEAD::kBodyCrc, Checksum(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
    std::string bytes(reinterpret_cast<const char*>(head.data()), head.size());
    bytes += body;
    return platform::WriteFileAtomic(path, bytes, error);
}

bool CRecordSettings::Read(const std::string& path, std::string* error)
{
    std::string why;
    const platform::FileHandle h = platform::OpenFile(path, platform::FileAccess::Read, &why);
    if (h == platform::kInvalidFile)
        return Refuse(error, path, why.empty() ? "cannot be opened" : why);
    const int64_t length = platform::FileLength(h);
    // The lower bound guarantees a complete head for the copy below, and the upper one limits the
    // allocation. A negative length is refused here too.
    if (length < int64_t(RECORD_SETTINGS_HEAD::kSize) || length > kMaxFileSize) {
        platform::CloseFile(h);
        return Refuse(error, path, "a settings file of " + std::to_string(length) + " bytes is none of ours");
    }
    std::vector<uint8_t> bytes(size_t(length) + 1); // one more: a file that grew meanwhile is seen
    // A file that shrank after its length was taken yields fewer bytes, one that grew yields one
    // more; both fail the comparison with length.
    const int64_t got = platform::ReadFile(h, bytes.data(), length + 1);
    platform::CloseFile(h);
    if (got != length)
        return Refuse(error, path, "cannot be read whole");
    bytes.resize(size_t(length));

    RECORD_SETTINGS_HEAD head;
    std::memcpy(head.data(), bytes.data(), head.size());
    if (std::memcmp(head.data() + RECORD_SETTINGS_HEAD::kTag, kTag, sizeof kTag) != 0)
        return Refuse(error, path, "does not begin with \"//KX-RECSET\"");
    if (head.I32(RECORD_SETTINGS_HEAD::kVersion) != kVersion)
        return Refuse(error, path,
                      "version " + std::to_string(head.I32(RECORD_SETTINGS_HEAD::kVersion)) + " is not known here");
    const int32_t setupSize = head.I32(RECORD_SETTINGS_HEAD::kSetupSize);
    const int32_t slots = head.I32(RECORD_SETTINGS_HEAD::kChannelSlots);
    const int32_t count = head.I32(RECORD_SETTINGS_HEAD::kChannelCount);
    if (head.I32(RECORD_SETTINGS_HEAD::kHeadSize) != int32_t(RECORD_SETTINGS_HEAD::kSize) ||
        head.I32(RECORD_SETTINGS_HEAD::kCommonSize) != int32_t(DEVICE_COMMON::kSize) ||
        head.I32(RECORD_SETTINGS_HEAD::kChannelRecordSize) != int32_t(AMP_INF::kSize))
        return Refuse(error, path, "its record sizes are not those of this program");
    // These bounds come before any count is used for a size or an offset. With 4 slots, a count of
    // 5 is refused even if the file holds five entries.
    if (setupSize < 0 || setupSize > kMaxSetupSize || slots < 0 || slots > kMaxChannelSlots || count < 0 ||
        count > slots)
        return Refuse(error, path,
                      "unsound counts (setup " + std::to_string(setupSize) + " bytes, " + std::to_string(count) +
                          " channels of " + std::to_string(slots) + ")");
    const int64_t body = length - int64_t(RECORD_SETTINGS_HEAD::kSize);
    // Computed in 64 bits so that the product can't overflow. The stored length, the real length
    // and this sum must all agree, which keeps the pointer walk below inside the buffer.
    const int64_t expected = int64_t(DEVICE_COMMON::kSize) + setupSize + int64_t(count) * kEntrySize;
    if (head.I64(RECORD_SETTINGS_HEAD::kBodyLength) != body || body != expected)
        return Refuse(error, path, "holds " + std::to_string(body) + " bytes where its head needs " +
                                       std::to_string(expected));
    const uint8_t* p = bytes.data() + RECORD_SETTINGS_HEAD::kSize;
    if (Checksum(p, size_t(body)) != head.U32(RECORD_SETTINGS_HEAD::kBodyCrc))
        return Refuse(error, path, "is damaged (its check sum does not match)");

    // Everything is parsed into a local object and moved over at the end, so a refusal leaves the
    // caller's settings as they were.
    CRecordSettings read;
    std::memcpy(read.common.data(), p, read.common.size());
    p += read.common.size();
    read.setup.assign(p, p + setupSize);
    p += setupSize;
    read.channelSlots = slots;
    read.generalSampleTime = head.U32(RECORD_SETTINGS_HEAD::kGeneralSampleTime);
    read.channels.resize(size_t(count));
    // Starting at 0 lets one comparison reject numbers below 1, duplicates and descending order.
    // With 4 slots, the sequence 1, 3, 3 fails at its third entry because 3 is not above previous.
    int32_t previous = 0;
    for (Channel& c : read.channels) {
        c.number = platform::GetI32LE(p);
        if (c.number <= previous || c.number > slots)
            return Refuse(error, path, "channel number " + std::to_string(c.number) + " out of order or range");
        previous = c.number;
        std::memcpy(c.inf.data(), p + 4, c.inf.size());
        p += kEntrySize;
    }
    *this = std::move(read);
    return true;
}
