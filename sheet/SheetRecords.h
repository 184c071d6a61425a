#pragma once
// The stored records of a plug-in sheet: SHEET_INFO (512 bytes), the whole
// settings of one sheet, kept in the project and analysis settings files
// with the sheet's node; and SHEET_CHANNEL_INF (1,280 bytes), one sheet
// channel, which the sheet base only copies. Fields are little-endian at
// fixed offsets; the name keeps its CP932 bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Bytes.h"

struct SHEET_INFO : platform::ByteRecord<512> {
    static constexpr size_t kNameOffset = 12;
    static constexpr size_t kNameSize = 44;      // 43 bytes and the terminating zero
    static constexpr size_t kKindOffset = 56;    // the sheet kind's own 452 bytes

    // Three settings the program keeps with every sheet (100, 0, 0 by default).
    int32_t GetSetting1() const { return I32(0); }
    void SetSetting1(int32_t v) { SetI32(0, v); }
    int32_t GetSetting2() const { return I32(4); }
    void SetSetting2(int32_t v) { SetI32(4, v); }
    int32_t GetSetting3() const { return I32(8); }
    void SetSetting3(int32_t v) { SetI32(8, v); }
    // The sheet's name as UTF-8; stored as at most 43 CP932 bytes, never
    // half a double-byte character, zero-padded to the end of the field.
    std::string GetName() const;
    void SetName(std::string_view utf8);
    // The stored bytes of the name up to its first zero.
    std::string_view GetRawName() const;
};
static_assert(SHEET_INFO::kSize == 512);

struct SHEET_CHANNEL_INF : platform::ByteRecord<1280> {
    static constexpr size_t kNameOffset = 8; // where the program reads a channel's label
};
static_assert(SHEET_CHANNEL_INF::kSize == 1280);
