#pragma once
// A position record as a position-capable device hands it (208 bytes; the
// rest of its bytes are the device's), and the conversion of its
// coordinates into what the map control takes.
//
// Coordinates are stored as ddmm.mmmm (degrees x 100 + minutes with
// decimals); a coordinate of 0 means the record holds no position.

#include <cstdint>
#include <optional>

#include "platform/core/Bytes.h"

struct POSITION_RECORD : platform::ByteRecord<208> {
    static constexpr size_t kLatitude = 24;  // float, ddmm.mmmm
    static constexpr size_t kLongitude = 28; // float, ddmm.mmmm

    float GetLatitude() const { return F32(kLatitude); }
    void SetLatitude(float v) { SetF32(kLatitude, v); }
    float GetLongitude() const { return F32(kLongitude); }
    void SetLongitude(float v) { SetF32(kLongitude, v); }
};
static_assert(POSITION_RECORD::kSize == 208);

// ddmm.mmmm as milliseconds of arc, the sign kept: 3541.5 (35 degrees
// 41.5 minutes) gives 128490000. Nothing for a value that is no coordinate:
// not a number, or beyond 180 degrees (a record's bytes are the device's,
// and a wild float must not become a wild integer).
std::optional<int32_t> DdmmToMilliArcSeconds(double ddmm);

// A record's coordinates in milliseconds of arc; nothing when it holds no
// position (a coordinate of 0, or one that is no coordinate).
struct MapCoordinates {
    int32_t latitude = 0;
    int32_t longitude = 0;
    bool operator==(const MapCoordinates&) const = default;
};
std::optional<MapCoordinates> ToMapCoordinates(float latitude, float longitude);
