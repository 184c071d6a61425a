// Golden bytes of the stored records of a device and its channels: each
// field is written by its accessor and checked byte by byte at its offset.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "framework/AmpInf.h"
#include "framework/ConnectInf.h"
#include "framework/DeviceCommon.h"
#include "testing/fakes/FakeDevice.h"

namespace {

// Both arrays must have the same length or the call does not compile. The casts to int make a
// failure print numbers rather than characters.
template <size_t N>
void ExpectBytes(const std::array<uint8_t, N>& actual, const std::array<uint8_t, N>& expected)
{
    for (size_t i = 0; i < N; ++i)
        ASSERT_EQ(int(actual[i]), int(expected[i])) << "byte " << i;
}

// Nothing checks the end of the array: the offset plus the number of bytes must stay within N.
template <size_t N>
void Put(std::array<uint8_t, N>& a, size_t off, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        a[off++] = b;
}

// Copies no NUL. The expected arrays start out as zeros, which supplies the terminator and the
// padding.
template <size_t N>
void PutText(std::array<uint8_t, N>& a, size_t off, const char* text)
{
    std::memcpy(a.data() + off, text, std::strlen(text));
}

} // namespace

// The expected bytes are built by hand rather than with the accessors, so a setter and getter that
// agree on a wrong offset still fail. The whole record is compared, so a stray write into an
// unnamed field fails too.
TEST(DeviceCommonRecord, GoldenBytesOfANamedDevice)
{
    FakeDevice dev;
    dev.SetIndex(4);
    DEVICE_COMMON& c = dev.Common();
    c.SetLength(DEVICE_COMMON::kBodyLength);
    c.SetDeviceCode(0x1234);
    c.SetInterfaceType(0);
    c.SetInterfaceAddress(0x0A01A8C0); // 192.168.1.10
    c.SetHeaderSamplingRate(1000);
    c.SetRingPosition(-2);
    c.SetTimeRevisionUnit(7);
    c.SetDeviceType("TW8400");
    c.SetSerialNo("A1234567");
    c.SetComment("Bench rig");
    c.SetByte104(0x5A);
    c.SetWord116(9);
    c.SetDataType(1);
    c.SetDataFormat(1);
    c.SetWord128(1);
    c.SetRecordedChannels(3);
    c.SetSampleCount(0x0102030405060708);
    c.SetTriggerAddr(-1);
    c.SetRecStartTime(DEVICE_TIME{5, 4, 3, 2, 1, 2024, 999999});
    c.SetRecEndTime(DEVICE_TIME{59, 59, 23, 31, 12, 2025, 1});

    std::array<uint8_t, 2336> e{};
    // The tag counts from one, the index field at 16 from zero: index 4 gives 0005.
    PutText(e, 0, "//PRIV-0005");
    // 0x0910 is 2320, the 2336 bytes of the record less the 16 taken by the tag and this length
    // field.
    Put(e, 12, {0x10, 0x09, 0, 0});
    Put(e, 16, {4, 0, 0, 0});
    Put(e, 20, {0x34, 0x12, 0, 0});
    // The low byte comes first in the record, which puts the address in its written order: 192,
    // 168, 1, 10.
    Put(e, 28, {0xC0, 0xA8, 0x01, 0x0A});
    Put(e, 32, {0xE8, 0x03, 0, 0});
    // The 64-bit fields at 36, 148 and 156 are not on multiples of eight, so the record cannot be
    // replaced by a plainly aligned struct.
    Put(e, 36, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Put(e, 44, {7, 0, 0, 0});
    PutText(e, 52, "TW8400");
    PutText(e, 64, "A1234567"); // read back cut at 8, so it may fill the field
    PutText(e, 72, "Bench rig");
    e[104] = 0x5A;
    Put(e, 116, {9, 0, 0, 0});
    Put(e, 120, {1, 0, 0, 0});
    Put(e, 124, {1, 0, 0, 0});
    Put(e, 128, {1, 0, 0, 0});
    Put(e, 132, {3, 0, 0, 0});
    Put(e, 148, {8, 7, 6, 5, 4, 3, 2, 1});
    Put(e, 156, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // Seven 32-bit fields, from seconds up to the year and then the fraction: 2024 is 0x07E8 and
    // 999999 is 0x0F423F.
    Put(e, 164, {5, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0xE8, 0x07, 0, 0, 0x3F, 0x42, 0x0F, 0});
    Put(e, 220, {59, 0, 0, 0, 59, 0, 0, 0, 23, 0, 0, 0, 31, 0, 0, 0, 12, 0, 0, 0, 0xE9, 0x07, 0, 0, 1, 0, 0, 0});

    DEVICE_COMMON copy;
    dev.GetDeviceCommonInf(copy);
    ExpectBytes(copy.bytes, e);
    EXPECT_EQ(dev.GetDevAddrStr(), "192.168.1.10");
    EXPECT_EQ(dev.GetDeviceTypeStr(), "TW8400");
    EXPECT_EQ(dev.GetDeviceSerialNoStr(), "A1234567");
    EXPECT_EQ(dev.GetDevComment(), "Bench rig");
    EXPECT_EQ(dev.GetIndex(), 4);
}

TEST(DeviceCommonRecord, TagKeepsItsTwelveBytesForAnyIndex)
{
    DEVICE_COMMON c;
    c.SetTagForIndex(4);
    EXPECT_EQ(c.GetTag(), "//PRIV-0005");
    c.SetTagForIndex(-1);
    EXPECT_EQ(c.GetTag(), "//PRIV-0000");
    // Seven characters and four digits fill 11 bytes and the NUL takes the twelfth. A longer
    // number must be cut, or it would run into the length field.
    c.SetTagForIndex(123456);
    EXPECT_EQ(c.GetTag().size(), 11u);
    EXPECT_EQ(c.U8(11), 0);
    EXPECT_EQ(c.U8(12), 0); // the length field is not touched
}

TEST(DeviceCommonRecord, CommentIsCp932AndNeverSplitsACharacter)
{
    DEVICE_COMMON c;
    // 16 double-byte characters would need 32 bytes; 15 fit with the NUL.
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += "\xE6\xB8\xAC"; // U+6E2C, two bytes in CP932
    // The field covers bytes 72 to 103. Fifteen characters take 30 bytes and the NUL lands on 102;
    // the sixteenth is dropped whole.
    c.SetComment(text);
    EXPECT_EQ(c.U8(72 + 30), 0);
    // The getter converts back to UTF-8, where this character takes three bytes.
    EXPECT_EQ(c.GetComment().size(), 15u * 3);
    EXPECT_EQ(c.U8(104), 0);
}

TEST(AmpInfRecord, GoldenBytesOfANamedChannel)
{
    CAmp amp(3);
    AMP_INF& r = *amp.GetAmpInfPtr();
    r.SetComment("Tank");
    r.SetAmpType(5);
    r.SetInput(1);
    r.SetColor(0x00FF0000);
    r.SetUserScaleOn(1);
    r.SetUserScaleMode(0);
    r.SetX1(10.0);
    r.SetX2(0.0);
    r.SetY1(100.0);
    r.SetY2(-1.5);
    r.SetUserGain(2.0);
    r.SetUserOffset(0.25);
    r.SetDispUpper(5.0);
    r.SetDispLower(-5.0);
    r.SetUnitCode(-1);
    r.SetUserUnit("kPa");
    r.SetCoeffA(0.5);
    r.SetCoeffB(-3.0);
    r.SetFileUnit("kPa");
    r.SetDecPoint(2);

    // Takes the bits of the double and lays them out low byte first, so the expected bytes do not
    // depend on the byte order of the host.
    auto f64 = [](double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        std::array<uint8_t, 8> b{};
        for (int i = 0; i < 8; ++i)
            b[size_t(i)] = uint8_t(u >> (8 * i));
        return b;
    };
    std::array<uint8_t, 1130> e{};
    PutText(e, 0, "//CHINF-03");
    // 0x045A is 1114: the 1130 bytes of the record without its first 16.
    Put(e, 12, {0x5A, 0x04, 0, 0});
    PutText(e, 16, "Tank");
    Put(e, 58, {5, 0, 0, 0});
    Put(e, 66, {1, 0, 0, 0});
    Put(e, 766, {0, 0, 0xFF, 0});
    Put(e, 770, {1, 0, 0, 0});
    const std::pair<size_t, double> doubles[] = {{778, 10.0}, {786, 0.0},  {794, 100.0}, {802, -1.5},
                                                 {810, 2.0},  {818, 0.25}, {826, 5.0},   {834, -5.0},
                                                 {1008, 0.5}, {1016, -3.0}};
    for (auto [off, v] : doubles) {
        const auto b = f64(v);
        std::memcpy(e.data() + off, b.data(), 8);
    }
    Put(e, 842, {0xFF, 0xFF, 0xFF, 0xFF});
    PutText(e, 846, "kPa");
    PutText(e, 1024, "kPa");
    Put(e, 1034, {2, 0, 0, 0});

    AMP_INF copy;
    amp.GetAmpInf(copy);
    ExpectBytes(copy.bytes, e);
}

TEST(AmpInfRecord, NewChannelHasTagLengthUnitAndDecimals)
{
    CAmp amp(3);
    const AMP_INF& r = *amp.GetAmpInfPtr();
    EXPECT_EQ(r.GetTag(), "//CHINF-03");
    EXPECT_EQ(r.GetLength(), 1114);
    EXPECT_EQ(r.GetUnitCode(), -1);
    EXPECT_EQ(r.GetDecPoint(), 4);
    // Two digits are a minimum, not a limit. Three still fit, as eight characters, three digits
    // and a NUL make 12 bytes.
    EXPECT_EQ(CAmp(120).GetAmpInfPtr()->GetTag(), "//CHINF-120");
}

TEST(ConnectInfRecord, KindTextAndUsbNumberAtTheirOffsets)
{
    tConnectInf inf;
    inf.SetKind(tConnectInf::kSerial);
    EXPECT_TRUE(inf.SetText("COM3"));
    EXPECT_EQ(inf.U8(0), 2);
    // Five bytes are compared so that the terminator is checked as well.
    EXPECT_EQ(std::memcmp(inf.data() + 4, "COM3\0", 5), 0);
    EXPECT_EQ(inf.GetText(), "COM3");

    tConnectInf usb;
    usb.SetKind(tConnectInf::kUsb);
    usb.SetUsbDeviceNo(0x01020304);
    EXPECT_EQ(usb.U8(0), 4);
    // The number is stored low byte first from offset 20, so 0x04 comes first and 0x01 last, at
    // 23.
    EXPECT_EQ(usb.U8(20), 4);
    EXPECT_EQ(usb.U8(23), 1);
}

TEST(ConnectInfRecord, UnterminatedTextIsReadWithinTheRecord)
{
    tConnectInf inf;
    inf.SetKind(tConnectInf::kLan);
    std::memset(inf.data() + 4, 'A', 624); // no NUL anywhere
    EXPECT_EQ(inf.GetText().size(), 624u);
    // The text area has 624 bytes, from 4 to 627. Text of 700 is reported as not fitting, and the
    // last byte, an A until now, must be NUL afterwards.
    EXPECT_FALSE(inf.SetText(std::string(700, 'B')));
    EXPECT_EQ(inf.U8(627), 0);
}
