/*
 * Assembles a complete file image in memory from a file description holding devices and channels,
 * and can report where each section starts so that a test can find or alter bytes. Bytes are
 * appended strictly in file order: head, configuration, measuring, trigger and alarm sections, the
 * table of device offsets, then the devices. Device sections are built before they are appended,
 * because the offset table ahead of them needs their sizes. Section lengths count what follows the
 * 12-byte tag and the 4-byte length itself.
 */
#pragma once
// Builds common measurement files byte by byte from named field values, the
// way the file layout describes them, independently of the writer under test.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/AmpInf.h"
#include "framework/DeviceCommon.h"
#include "platform/core/Bytes.h"

namespace smftest {

struct ChannelSpec {
    // 0 makes a channel without an object: its record keeps only the tag and the length.
    int32_t ampType = 5;
    int32_t input = 1;
    double coeffA = 0.5;
    double coeffB = 1.0;
    const char* fileUnit = "V";
    int32_t decPoint = 3;
};

struct DeviceSpec {
    int32_t code = 1234;
    int32_t dataType = 1; // 16-bit
    int32_t littleEndian = 1;
    int32_t dataFormat = 0; // 1: two values a sample
    uint32_t period = 1000; // microseconds
    std::vector<ChannelSpec> channels{ChannelSpec{}, ChannelSpec{}};
    std::vector<uint8_t> data; // the lines as stored
    // Not derived from data and not checked against it, so a caller has to set both to agree.
    int64_t samples = 0;       // lines in data
    int64_t trigger = -1;
    const char* dataTag = nullptr; // default "//DATA-%04d"
    // Any value from 0 up is written as it is, even when it differs from the bytes that follow.
    int64_t dataLength = -1;       // default: data.size()
};

// The field is 12 bytes, padded with zeros: "//PUB-MEAS" takes ten and gets two. A longer tag is
// cut and has no terminator.
inline void Tag(std::vector<uint8_t>& out, const std::string& tag)
{
    uint8_t field[12] = {};
    std::memcpy(field, tag.data(), tag.size() < 12 ? tag.size() : 12);
    out.insert(out.end(), field, field + 12);
}
inline void I32(std::vector<uint8_t>& out, int32_t v)
{
    uint8_t b[4];
    platform::PutI32LE(b, v);
    out.insert(out.end(), b, b + 4);
}
inline void I64(std::vector<uint8_t>& out, int64_t v)
{
    uint8_t b[8];
    platform::PutI64LE(b, v);
    out.insert(out.end(), b, b + 8);
}
// The format must take a string and then an int. "//PRIV-" with "%s%04d" and 1 gives
// "//PRIV-0001".
inline std::string Numbered(const char* prefix, const char* format, int n)
{
    char text[32];
    std::snprintf(text, sizeof text, format, prefix, n);
    return text;
}

inline DEVICE_COMMON CommonOf(const DeviceSpec& d, int index)
{
    DEVICE_COMMON c;
    const std::string t = Numbered("//PRIV-", "%s%04d", index + 1);
    c.SetBytes(0, t.data(), t.size());
    // Together with the 16 bytes of tag and length this makes 2336, the position at which the
    // channel records begin.
    c.SetLength(2320);
    c.SetIndex(index);
    c.SetDeviceCode(d.code);
    c.SetHeaderSamplingRate(d.period);
    c.SetDataType(d.dataType);
    c.SetDataFormat(d.dataFormat);
    c.SetWord128(d.littleEndian);
    // A channel counts as recorded only when both its type and its input are nonzero; the channel
    // record count below includes the others too.
    int enabled = 0;
    for (const ChannelSpec& ch : d.channels)
        enabled += ch.ampType != 0 && ch.input != 0 ? 1 : 0;
    c.SetRecordedChannels(enabled);
    c.SetChannelRecordPosition(2336);
    // Relative to the start of this device's sections. With two channels it is 2336 + 2 * 1130 =
    // 4596, where the data tag stands.
    c.SetDataPosition(int32_t(2336 + d.channels.size() * 1130));
    c.SetSamplingPeriod(d.period);
    c.SetChannelRecordCount(int32_t(d.channels.size()));
    c.SetSampleCount(d.samples);
    c.SetTriggerAddr(d.trigger);
    c.SetRecStartTime(DEVICE_TIME{5, 4, 3, 6, 5, 2024, 0});
    c.SetRecEndTime(DEVICE_TIME{6, 4, 3, 6, 5, 2024, 0});
    return c;
}

inline AMP_INF ChannelOf(const ChannelSpec& s, int n)
{
    AMP_INF a;
    const std::string t = Numbered("//CHINF-", "%s%02d", n);
    a.SetBytes(0, t.data(), t.size());
    // 1114 and the 16 bytes of tag and length give the 1130 bytes a channel record occupies.
    a.SetLength(1114);
    if (s.ampType == 0)
        return a; // a channel without an object is stored as zeros
    a.SetAmpType(s.ampType);
    a.SetInput(s.input);
    a.SetCoeffA(s.coeffA);
    a.SetCoeffB(s.coeffB);
    a.SetFileUnit(s.fileUnit);
    a.SetDecPoint(s.decPoint);
    a.SetDispUpper(10.0);
    a.SetDispLower(-10.0);
    a.SetColor(0x00FF00);
    return a;
}

// The device's own sections: common record, channel records, data section.
inline std::vector<uint8_t> DeviceSections(const DeviceSpec& d, int index)
{
    std::vector<uint8_t> out;
    const DEVICE_COMMON c = CommonOf(d, index);
    out.insert(out.end(), c.data(), c.data() + c.size());
    for (size_t n = 0; n < d.channels.size(); ++n) {
        const AMP_INF a = ChannelOf(d.channels[n], int(n) + 1);
        out.insert(out.end(), a.data(), a.data() + a.size());
    }
    Tag(out, d.dataTag ? std::string(d.dataTag) : Numbered("//DATA-", "%s%04d", index + 1));
    I64(out, d.dataLength >= 0 ? d.dataLength : int64_t(d.data.size()));
    out.insert(out.end(), d.data.begin(), d.data.end());
    return out;
}

struct FileSpec {
    const char* version = "2.5.0";
    int32_t period = 1000;
    int64_t measMicroseconds = 0; // split into the measuring time fields
    std::vector<DeviceSpec> devices;
};

// Positions of the sections in a built file.
struct Layout {
    // Two zero integers come before the head, hence 8. The device entries are absolute positions
    // of the common records.
    size_t head = 8, config = 0, meas = 0, trig = 0, alrm = 0, dataInf = 0;
    std::vector<size_t> device;
};

inline std::vector<uint8_t> BuildSmf(const FileSpec& f, Layout* layout = nullptr)
{
    const int n = int(f.devices.size());
    Layout l;
    // The head takes 16 bytes of tag and length, 28 fixed bytes and 4 for each device. Two devices
    // give config 60, meas 88, trig 188, alrm 204 and dataInf 220. These sums must follow any
    // change to the writes below, as nothing compares them with the real size.
    l.config = 8 + 44 + 4 * size_t(n);
    l.meas = l.config + 28;
    l.trig = l.meas + 100;
    l.alrm = l.trig + 16;
    l.dataInf = l.alrm + 16;
    std::vector<uint8_t> out;
    I32(out, 0);
    I32(out, 0);
    Tag(out, "//AAA-HEAD");
    I32(out, 28 + 4 * n);
    uint8_t version[8] = {};
    // A version of eight or more characters fills the field without a terminator.
    std::memcpy(version, f.version, std::strlen(f.version) < 8 ? std::strlen(f.version) : 8);
    out.insert(out.end(), version, version + 8);
    I32(out, int32_t(l.config));
    I32(out, int32_t(l.dataInf));
    I64(out, 0);
    I32(out, n);
    for (const DeviceSpec& d : f.devices)
        I32(out, d.code);
    Tag(out, "//CONFIG");
    I32(out, 12);
    // Offsets of the next three sections, counted from the configuration tag: 60 + 28 = 88, 60 +
    // 128 = 188 and 60 + 144 = 204 in the example with two devices.
    I32(out, 28);
    I32(out, 128);
    I32(out, 144);
    Tag(out, "//PUB-MEAS");
    I32(out, 84);
    out.insert(out.end(), 32 + 12, 0);
    int64_t t = f.measMicroseconds;
    // Splits from the largest unit down, passing on the remainder: 90061001001 microseconds become
    // 1 day, 1 hour, 1 minute, 1 second, 1 millisecond and 1 microsecond.
    for (int64_t unit : {86400000000LL, 3600000000LL, 60000000LL, 1000000LL, 1000LL, 1LL}) {
        I32(out, int32_t(t / unit));
        t %= unit;
    }
    I32(out, f.period);
    I32(out, 0);
    I64(out, 0);
    Tag(out, "//PUB-TRIG");
    I32(out, 0);
    Tag(out, "//PUB-ALRM");
    I32(out, 0);
    Tag(out, "//DATAINF");
    I32(out, 8 * n);
    std::vector<std::vector<uint8_t>> sections;
    // Offsets count from the start of the table, so the first device follows its n entries of 8
    // bytes. With two devices that is 16, or 220 + 16 + 16 = 252 in the file.
    int64_t offset = 8 * int64_t(n);
    for (int i = 0; i < n; ++i) {
        sections.push_back(DeviceSections(f.devices[size_t(i)], i));
        I64(out, offset);
        l.device.push_back(l.dataInf + 16 + size_t(offset));
        offset += int64_t(sections.back().size());
    }
    for (const auto& s : sections)
        out.insert(out.end(), s.begin(), s.end());
    if (layout)
        *layout = l;
    return out;
}

// 16-bit lines: sample of line l, channel c is base + 10 l + c.
inline std::vector<uint8_t> Lines16(int lines, int channels, int base, bool bigEndian = false)
{
    std::vector<uint8_t> out;
    for (int l = 0; l < lines; ++l)
        for (int c = 0; c < channels; ++c) {
            // Lines16(2, 2, 100) stores 100, 101, 110, 111. A negative base wraps to its two's
            // complement pattern. With more than ten channels, values repeat between neighbouring
            // lines.
            const uint16_t v = uint16_t(base + 10 * l + c);
            uint8_t b[2];
            if (bigEndian)
                platform::PutU16BE(b, v);
            else
                platform::PutU16LE(b, v);
            out.insert(out.end(), b, b + 2);
        }
    return out;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode keeps bytes equal to a newline from being translated on platforms that do so.
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The stream buffer iterators copy each byte, whitespace included. A file that cannot be
    // opened gives an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace smftest
