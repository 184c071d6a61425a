#pragma once
// ANA_CHANNEL_INF: the 200-byte settings record of one analysis channel,
// stored whole in the project and analysis settings files. Fields are
// little-endian at fixed offsets; the comment keeps its CP932 bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Bytes.h"

enum eAnaType : int32_t {
    ANA_AUTO_POWER_SPECTRUM = 1,
    ANA_LINEAR_SPECTRUM = 2,
    ANA_RMS_SPECTRUM = 3,
    ANA_POWER_SPECTRUM_DENSITY = 4,
};

enum eWindow : int32_t {
    WINDOW_RECTANGULAR = 1,
    WINDOW_HANNING = 2,
    WINDOW_HAMMING = 3,
};

struct ANA_CHANNEL_INF : platform::ByteRecord<200> {
    static constexpr size_t kCommentOffset = 8;
    static constexpr size_t kCommentSize = 48;
    static constexpr uint32_t kDefaultColour = 255; // pure red
    static constexpr double kDefaultCutoff = 0.1;   // Hz, the first the dialog offers

    int32_t GetReserved() const { return I32(0); }
    void SetReserved(int32_t v) { SetI32(0, v); }
    int32_t GetType() const { return I32(4); }
    void SetType(int32_t v) { SetI32(4, v); }
    // UTF-8; stored as CP932 within 47 bytes, never splitting a character.
    std::string GetComment() const;
    void SetComment(std::string_view utf8);
    double GetDispMax() const { return F64(56); }
    void SetDispMax(double v) { SetF64(56, v); }
    double GetDispMin() const { return F64(64); }
    void SetDispMin(double v) { SetF64(64, v); }
    uint32_t GetColour() const { return U32(72); }
    void SetColour(uint32_t v) { SetU32(72, v); }
    // Position in the analysis device's device list; -1 stands for 0.
    int32_t GetDeviceIndex() const { return I32(84); }
    void SetDeviceIndex(int32_t v) { SetI32(84, v); }
    // 0 stands for the device's first enabled channel.
    int32_t GetChannel() const { return I32(88); }
    void SetChannel(int32_t v) { SetI32(88, v); }
    int32_t GetWindow() const { return I32(100); }
    void SetWindow(int32_t v) { SetI32(100, v); }
    int32_t GetDcCutoff() const { return I32(104); }
    void SetDcCutoff(int32_t v) { SetI32(104, v); }
    double GetDcCutoffFrequency() const { return F64(112); }
    void SetDcCutoffFrequency(double v) { SetF64(112, v); }

    // Brings every field into its range: a type outside 1..4 and a window
    // outside 1..3 become Linear and Hanning, display limits that are
    // negative or not numbers become 0, a cutoff frequency that is negative
    // or not a number becomes 0.1 Hz. True when nothing had to change.
    bool Repair();
};
static_assert(ANA_CHANNEL_INF::kSize == 200);
