/*
 * Checks that typed values enter and leave byte buffers in little-endian order, at odd offsets
 * too, and through free functions in big-endian order.
 */
#include "platform/core/Bytes.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Bytes, LittleAndBigEndianAtUnalignedOffsets)
{
    ByteRecord<16> rec;
    rec.SetI32(1, -2);
    rec.SetU16(5, 0x1234);
    rec.SetF64(7, 1.5);
    // -2 is 0xFFFFFFFE, so the low byte FE comes first and a high FF lands at 4.
    EXPECT_EQ(rec.bytes[1], 0xFE);
    EXPECT_EQ(rec.bytes[4], 0xFF);
    EXPECT_EQ(rec.bytes[5], 0x34);
    EXPECT_EQ(rec.bytes[6], 0x12);
    EXPECT_EQ(rec.I32(1), -2);
    EXPECT_EQ(rec.F64(7), 1.5);
    // 1.5 = 0x3FF8000000000000: its top byte is last in little-endian order.
    EXPECT_EQ(rec.bytes[14], 0x3F);

    uint8_t be[8];
    PutU32BE(be, 0x01020304);
    EXPECT_EQ(be[0], 1);
    EXPECT_EQ(be[3], 4);
    EXPECT_EQ(GetU32BE(be), 0x01020304u);
    PutI16BE(be, -3);
    EXPECT_EQ(GetI16BE(be), -3);
    PutF32BE(be, -0.25f);
    EXPECT_EQ(GetF32BE(be), -0.25f);
    PutI64BE(be, -5);
    EXPECT_EQ(GetI64BE(be), -5);
}
