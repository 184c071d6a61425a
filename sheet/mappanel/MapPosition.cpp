/*
 * Splits ddmm.mmmm coordinates into degrees, minutes and seconds and recombines them as whole
 * milliseconds of arc.
 */
#include "sheet/mappanel/MapPosition.h"

#include <cmath>

namespace {
constexpr double kLargestCoordinate = 18000.0; // 180 degrees 00 minutes
} // namespace

std::optional<int32_t> DdmmToMilliArcSeconds(double ddmm)
{
    if (!std::isfinite(ddmm) || std::fabs(ddmm) > kLargestCoordinate)
        return std::nullopt;
    const int sign = ddmm < 0 ? -1 : 1;
    // Working on the magnitude makes the floors below cut towards zero, whatever the sign.
    const double value = std::fabs(ddmm);
    const double whole = std::floor(value);
    const double degrees = std::floor(whole / 100.0);
    const double minutes = whole - degrees * 100.0;
    const double seconds = (value - whole) * 60.0;
    // For -13945.5, 139 degrees, 45 minutes and 30 seconds give 503130000, negated below; results
    // stay under 651 million, within int32_t.
    const double ms = std::floor((degrees * 3600.0 + minutes * 60.0 + seconds) * 1000.0);
    return sign * int32_t(ms);
}

std::optional<MapCoordinates> ToMapCoordinates(float latitude, float longitude)
{
    if (latitude == 0.0f || longitude == 0.0f)
        return std::nullopt;
    const std::optional<int32_t> a = DdmmToMilliArcSeconds(latitude);
    const std::optional<int32_t> b = DdmmToMilliArcSeconds(longitude);
    if (!a || !b)
        return std::nullopt;
    return MapCoordinates{*a, *b};
}
