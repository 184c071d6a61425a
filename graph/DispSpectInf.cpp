/*
 * Moves names, saved cursor pairs and cursor lines in and out of fixed-offset byte records, and
 * repairs settings that cannot be used. A channel record holds its saved pairs as plain bytes
 * inside itself, so GetSaved hands out a copy and a change to it reaches the channel only through
 * SetSaved. The getters return what is stored, good or bad, until a caller runs Repair.
 */
#include "graph/DispSpectInf.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Text.h"

namespace {

// Applies fix when ok is false and remembers that something changed.
struct Repairer {
    // Starts true and only ever turns false, so a single bad field decides the result however many
    // good ones follow.
    bool valid = true;
    template <typename Fix>
    void operator()(bool ok, Fix fix)
    {
        if (!ok) {
            fix();
            valid = false;
        }
    }
};

bool Finite(double v) { return std::isfinite(v); }

} // namespace

std::string DISP_SPECT_INF::GetSheetName() const { return platform::GetCp932Field(data() + kNameOffset, kNameSize); }

void DISP_SPECT_INF::SetSheetName(std::string_view utf8)
{
    platform::PutCp932Field(data() + kNameOffset, kNameSize, utf8);
}

bool DISP_SPECT_INF::Repair()
{
    Repairer fix;
    // A format that is too low gets the maximum as well: -1 becomes 4, just as 9 does.
    fix(GetXFormat() >= 0 && GetXFormat() <= kMaxFormat, [this] { SetXFormat(kMaxFormat); });
    fix(GetYFormat() >= 0 && GetYFormat() <= kMaxFormat, [this] { SetYFormat(kMaxFormat); });
    fix(GetTransparency() >= 0 && GetTransparency() <= 100, [this] { SetTransparency(0); });
    fix(DISP_SPECT_CHANNEL_INF::IsXModeValid(GetXAxisMode()), [this] { SetXAxisMode(1); });
    fix(DISP_SPECT_CHANNEL_INF::IsYModeValid(GetYAxisMode()), [this] { SetYAxisMode(1); });
    // Infinity fails this test as NaN does. Each limit is judged alone, so a minimum of 50 with a
    // maximum of 10 passes unchanged.
    fix(Finite(GetXMin()), [this] { SetXMin(0.0); });
    fix(Finite(GetXMax()), [this] { SetXMax(0.0); });
    fix(Finite(GetYMin()), [this] { SetYMin(0.0); });
    fix(Finite(GetYMax()), [this] { SetYMax(0.0); });
    return fix.valid;
}

std::string DISP_CURSOR_SAVE::GetName() const { return platform::GetCp932Field(data() + kNameOffset, kNameSize); }

void DISP_CURSOR_SAVE::SetName(std::string_view utf8)
{
    platform::PutCp932Field(data() + kNameOffset, kNameSize, utf8);
}

void DISP_CURSOR_SAVE::MarkFreed()
{
    SetShown(-1);
    SetFlags(-1);
    SetHz1(-1.0);
    SetHz2(-1.0);
    SetName("");
}

std::string DISP_SPECT_CHANNEL_INF::GetName() const
{
    return platform::GetCp932Field(data() + kNameOffset, kNameSize);
}

void DISP_SPECT_CHANNEL_INF::SetName(std::string_view utf8)
{
    platform::PutCp932Field(data() + kNameOffset, kNameSize, utf8);
}

DISP_CURSOR_SAVE DISP_SPECT_CHANNEL_INF::GetSaved(int i) const
{
    DISP_CURSOR_SAVE saved;
    // Slot 9, the last one, starts at 152 + 9 * 56 = 656 and ends at 712, well inside the 1,032
    // bytes.
    if (i >= 0 && i < kMaxSaved)
        saved.SetBytes(0, data() + kSavedOffset + size_t(i) * DISP_CURSOR_SAVE::kSize, DISP_CURSOR_SAVE::kSize);
    return saved;
}

void DISP_SPECT_CHANNEL_INF::SetSaved(int i, const DISP_CURSOR_SAVE& saved)
{
    // The saved count is not touched: a record put in slot 3 shows up in GetSavedList only once
    // the count is at least 4.
    if (i >= 0 && i < kMaxSaved)
        SetBytes(kSavedOffset + size_t(i) * DISP_CURSOR_SAVE::kSize, saved.data(), DISP_CURSOR_SAVE::kSize);
}

std::vector<DISP_CURSOR_SAVE> DISP_SPECT_CHANNEL_INF::GetSavedList() const
{
    std::vector<DISP_CURSOR_SAVE> list;
    // Limits the count without needing Repair first: 25 gives ten records, -3 gives none.
    const int count = std::clamp(GetSavedCount(), 0, kMaxSaved);
    for (int i = 0; i < count; ++i)
        list.push_back(GetSaved(i));
    return list;
}

bool DISP_SPECT_CHANNEL_INF::Repair()
{
    Repairer fix;
    // A count of 11 drops to 0, not to 10. The records' bytes stay, but GetSavedList no longer
    // returns them.
    fix(GetSavedCount() >= 0 && GetSavedCount() <= kMaxSaved, [this] { SetSavedCount(0); });
    fix(IsXModeValid(GetXMode()), [this] { SetXMode(1); });
    fix(IsYModeValid(GetYMode()), [this] { SetYMode(1); });
    fix(Finite(GetXMin()), [this] { SetXMin(0.0); });
    fix(Finite(GetXMax()), [this] { SetXMax(0.0); });
    fix(Finite(GetYMin()), [this] { SetYMin(0.0); });
    fix(Finite(GetYMax()), [this] { SetYMax(0.0); });
    return fix.valid;
}

// The caller provides kStoredSize bytes: six 4-byte integers, then the 8-byte hz that ends at 32.
// Load must mirror these offsets.
void DISP_CURSOL_ARR::Store(uint8_t* out) const
{
    platform::PutI32LE(out, mode);
    platform::PutI32LE(out + 4, point.x);
    platform::PutI32LE(out + 8, point.y);
    platform::PutI32LE(out + 12, data.x);
    platform::PutI32LE(out + 16, data.y);
    platform::PutI32LE(out + 20, reserved);
    platform::PutF64LE(out + 24, hz);
}

DISP_CURSOL_ARR DISP_CURSOL_ARR::Load(const uint8_t* in)
{
    DISP_CURSOL_ARR c;
    c.mode = platform::GetI32LE(in);
    c.point = {platform::GetI32LE(in + 4), platform::GetI32LE(in + 8)};
    c.data = {platform::GetI32LE(in + 12), platform::GetI32LE(in + 16)};
    c.reserved = platform::GetI32LE(in + 20);
    c.hz = platform::GetF64LE(in + 24);
    return c;
}
