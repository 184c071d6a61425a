#pragma once
// The stored records of a spectrum display: the sheet's settings
// (DISP_SPECT_INF, 184 bytes), one display channel's settings
// (DISP_SPECT_CHANNEL_INF, 1,032 bytes) with its saved cursor pairs
// (DISP_CURSOR_SAVE, 56 bytes each), kept whole in the project and analysis
// settings files; and the in-memory cursor line (DISP_CURSOL_ARR). Fields are
// little-endian at fixed offsets; texts keep their CP932 bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Bytes.h"
#include "platform/ui/GdiTypes.h"

struct DISP_SPECT_INF : platform::ByteRecord<184> {
    static constexpr size_t kNameOffset = 32;
    static constexpr size_t kNameSize = 44;
    static constexpr int32_t kMaxFormat = 4; // "#.####"

    int32_t GetReserved0() const { return I32(0); }
    void SetReserved0(int32_t v) { SetI32(0, v); }
    int32_t GetReserved4() const { return I32(4); }
    void SetReserved4(int32_t v) { SetI32(4, v); }
    // Graphs laid over one another instead of one band each.
    int32_t GetCascade() const { return I32(8); }
    void SetCascade(int32_t v) { SetI32(8, v); }
    int32_t GetGrid() const { return I32(12); }
    void SetGrid(int32_t v) { SetI32(12, v); }
    int32_t GetScale() const { return I32(16); }
    void SetScale(int32_t v) { SetI32(16, v); }
    int32_t GetXAxisMode() const { return I32(20); }
    void SetXAxisMode(int32_t v) { SetI32(20, v); }
    int32_t GetYAxisMode() const { return I32(24); }
    void SetYAxisMode(int32_t v) { SetI32(24, v); }
    // Percent of the background showing through the sheet's fill.
    int32_t GetTransparency() const { return I32(28); }
    void SetTransparency(int32_t v) { SetI32(28, v); }
    std::string GetSheetName() const; // UTF-8
    void SetSheetName(std::string_view utf8);
    // Bit 0 position, bits 1-6 maximum, minimum, F and Y variable, P-P,
    // arrow; bits 7-14 the cursor kind (0 normal, 1 cross).
    int32_t GetCursorFlags() const { return I32(76); }
    void SetCursorFlags(int32_t v) { SetI32(76, v); }
    int32_t GetReadoutOn() const { return I32(80); }
    void SetReadoutOn(int32_t v) { SetI32(80, v); }
    int32_t GetXAll() const { return I32(84); }
    void SetXAll(int32_t v) { SetI32(84, v); }
    int32_t GetYAll() const { return I32(88); }
    void SetYAll(int32_t v) { SetI32(88, v); }
    double GetXMin() const { return F64(96); }
    void SetXMin(double v) { SetF64(96, v); }
    double GetXMax() const { return F64(104); }
    void SetXMax(double v) { SetF64(104, v); }
    double GetYMin() const { return F64(112); }
    void SetYMin(double v) { SetF64(112, v); }
    double GetYMax() const { return F64(120); }
    void SetYMax(double v) { SetF64(120, v); }
    // Decimals of the axis numbers, 0 ("#") to 4 ("#.####").
    int32_t GetXFormat() const { return I32(128); }
    void SetXFormat(int32_t v) { SetI32(128, v); }
    int32_t GetYFormat() const { return I32(132); }
    void SetYFormat(int32_t v) { SetI32(132, v); }

    // Puts the default into every field whose value cannot be used: number
    // formats outside 0..4, a transparency outside 0..100, axis modes no
    // dialog offers, limits that are not numbers. True when nothing changed.
    bool Repair();
};
static_assert(DISP_SPECT_INF::kSize == 184);

// One saved pair of cursor positions with its read-out choice.
struct DISP_CURSOR_SAVE : platform::ByteRecord<56> {
    static constexpr size_t kNameOffset = 24;
    static constexpr size_t kNameSize = 32;

    int32_t GetShown() const { return I32(0); }
    void SetShown(int32_t v) { SetI32(0, v); }
    int32_t GetFlags() const { return I32(4); }
    void SetFlags(int32_t v) { SetI32(4, v); }
    double GetHz1() const { return F64(8); }
    void SetHz1(double v) { SetF64(8, v); }
    double GetHz2() const { return F64(16); }
    void SetHz2(double v) { SetF64(16, v); }
    std::string GetName() const;
    void SetName(std::string_view utf8);
    // The state of a record freed by deletion: -1 everywhere, no name.
    void MarkFreed();
};
static_assert(DISP_CURSOR_SAVE::kSize == 56);

struct DISP_SPECT_CHANNEL_INF : platform::ByteRecord<1032> {
    static constexpr size_t kNameOffset = 8;
    static constexpr size_t kNameSize = 44;
    static constexpr int kMaxSaved = 10;
    static constexpr size_t kSavedOffset = 152;

    std::string GetName() const; // UTF-8
    void SetName(std::string_view utf8);
    // The analysis channel shown (1-based).
    int32_t GetDataChannel() const { return I32(68); }
    void SetDataChannel(int32_t v) { SetI32(68, v); }
    // 1 linear auto, 2 linear preset, 4 log auto, 5 log preset.
    int32_t GetXMode() const { return I32(80); }
    void SetXMode(int32_t v) { SetI32(80, v); }
    // Linear: 1 auto, 7 auto within the preset X range, 2 preset, 3 the
    // analysis channel's limits; logarithmic 4, 8, 5, 6 in the same order.
    int32_t GetYMode() const { return I32(84); }
    void SetYMode(int32_t v) { SetI32(84, v); }
    double GetXMin() const { return F64(88); }
    void SetXMin(double v) { SetF64(88, v); }
    double GetXMax() const { return F64(96); }
    void SetXMax(double v) { SetF64(96, v); }
    double GetYMin() const { return F64(104); }
    void SetYMin(double v) { SetF64(104, v); }
    double GetYMax() const { return F64(112); }
    void SetYMax(double v) { SetF64(112, v); }
    int32_t GetSavedCount() const { return I32(144); }
    void SetSavedCount(int32_t v) { SetI32(144, v); }
    // Saved record i (0..9); an index outside gives an empty record.
    DISP_CURSOR_SAVE GetSaved(int i) const;
    void SetSaved(int i, const DISP_CURSOR_SAVE& saved);
    // The saved records in use (at most kMaxSaved, whatever the count says).
    std::vector<DISP_CURSOR_SAVE> GetSavedList() const;

    static bool IsXModeValid(int32_t mode) { return mode == 1 || mode == 2 || mode == 4 || mode == 5; }
    static bool IsYModeValid(int32_t mode) { return mode >= 1 && mode <= 8; }
    static bool IsLogX(int32_t mode) { return mode == 4 || mode == 5; }
    static bool IsLogY(int32_t mode) { return mode == 4 || mode == 5 || mode == 6 || mode == 8; }

    // Puts the default into every field whose value cannot be used: a saved
    // count outside 0..10 (0), axis modes no dialog offers (1), limits that
    // are not numbers (0). True when nothing changed.
    bool Repair();
};
static_assert(DISP_SPECT_CHANNEL_INF::kSize == 1032);

// One cursor line of a spectrum display, held in memory.
struct DISP_CURSOL_ARR {
    static constexpr size_t kStoredSize = 32;
    // 0 new (resolved at the next update), 1 pinned to its pixel point, 2 to
    // its data index, 3 to its frequency.
    int32_t mode = 0;
    platform::Point point;  // pixel
    platform::Point data;   // x: sample index, y: that sample's pixel column
    int32_t reserved = 0;
    double hz = -1.0;

    bool operator==(const DISP_CURSOL_ARR&) const = default;
    // The stored form: mode, point, data, reserved, hz at offsets 0, 4, 12, 20, 24.
    void Store(uint8_t* out) const;
    static DISP_CURSOL_ARR Load(const uint8_t* in);
};
