/*
 * Gives named access to a flat byte record: each getter and setter pair works on one fixed offset,
 * and those offsets are the whole layout. Numbers and colours take four bytes and texts 260, one
 * after another without gaps up to byte 844. The numeric setters pass their value on without a
 * range check.
 */
#pragma once
// tEnv: the environment settings the "Customize" dialog hands to the
// program (844 bytes, in memory only: its texts are UTF-8, at most 259
// bytes, never cut inside a character).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Bytes.h"

struct tEnv : platform::ByteRecord<844> {
    // Counts the closing zero, which leaves 259 bytes for the text itself.
    static constexpr size_t kTextSize = 260;

    int32_t GetArrowSize() const { return I32(0); }
    void SetArrowSize(int32_t v) { SetI32(0, v); }
    int32_t GetAutoMakeSheetNum() const { return I32(4); }
    void SetAutoMakeSheetNum(int32_t v) { SetI32(4, v); }
    int32_t GetCursorFontSize() const { return I32(8); }
    void SetCursorFontSize(int32_t v) { SetI32(8, v); }
    int32_t GetScaleFontSize() const { return I32(12); }
    void SetScaleFontSize(int32_t v) { SetI32(12, v); }
    uint32_t GetDrawAreaBackColor() const { return U32(16); }
    void SetDrawAreaBackColor(uint32_t v) { SetU32(16, v); }
    uint32_t GetSheetBackColor() const { return U32(20); }
    void SetSheetBackColor(uint32_t v) { SetU32(20, v); }
    // Fills bytes 24 to 283, so the next field starts at 24 + 260 = 284.
    std::string GetFontFace() const { return Text(24); }
    void SetFontFace(std::string_view v) { SetText(24, v); }
    std::string GetFontStyle() const { return Text(284); }
    void SetFontStyle(std::string_view v) { SetText(284, v); }
    int32_t GetFontStyleNumber() const { return I32(544); }
    void SetFontStyleNumber(int32_t v) { SetI32(544, v); }
    int32_t GetFontPointSize() const { return I32(548); }
    void SetFontPointSize(int32_t v) { SetI32(548, v); }
    std::string GetWorkDir() const { return Text(552); }
    void SetWorkDir(std::string_view v) { SetText(552, v); }
    int32_t GetSaveDevSetPC() const { return I32(812); }
    void SetSaveDevSetPC(int32_t v) { SetI32(812, v); }
    uint32_t GetAlarmHighColor() const { return U32(816); }
    void SetAlarmHighColor(uint32_t v) { SetU32(816, v); }
    uint32_t GetAlarmMiddleColor() const { return U32(820); }
    void SetAlarmMiddleColor(uint32_t v) { SetU32(820, v); }
    uint32_t GetAlarmLowColor() const { return U32(824); }
    void SetAlarmLowColor(uint32_t v) { SetU32(824, v); }
    int32_t GetPrintOutline() const { return I32(828); }
    void SetPrintOutline(int32_t v) { SetI32(828, v); }
    int32_t GetPrintAuto() const { return I32(832); }
    void SetPrintAuto(int32_t v) { SetI32(832, v); }
    int32_t GetPrintThumbnail() const { return I32(836); }
    void SetPrintThumbnail(int32_t v) { SetI32(836, v); }
    int32_t GetPrintHeader() const { return I32(840); }
    void SetPrintHeader(int32_t v) { SetI32(840, v); }

    // offset must be the start of a text field: up to 260 bytes are looked at from there.
    std::string Text(size_t offset) const;
    // Clears the whole field before copying, so nothing of a longer earlier text stays behind the
    // new one.
    void SetText(size_t offset, std::string_view text);
};
// Also holds the base to adding nothing of its own, such as padding or a virtual table pointer.
static_assert(sizeof(tEnv) == 844, "tEnv is an 844-byte record");
