#pragma once
// Time stamps of recordings: DEVICE_TIME is the calendar value kept in
// records and files, CDeviceTime does the arithmetic on it.

#include <cstddef>
#include <cstdint>

// A local calendar time with microseconds, as held in memory. In records and
// files it is 28 bytes, seven little-endian int32 in this field order; use
// ReadDeviceTime/WriteDeviceTime for that form, never copy the struct.
struct DEVICE_TIME {
    int32_t second = 0;      // 0-59
    int32_t minute = 0;      // 0-59
    int32_t hour = 0;        // 0-23
    int32_t day = 0;         // 1-31
    int32_t month = 0;       // 1-12
    int32_t year = 0;        // full year, e.g. 2024
    int32_t microsecond = 0; // 0-999999

    bool operator==(const DEVICE_TIME&) const = default;
};

constexpr size_t kDeviceTimeSize = 28;

DEVICE_TIME ReadDeviceTime(const uint8_t* stored);
void WriteDeviceTime(uint8_t* stored, const DEVICE_TIME& time);

// Seconds since 1970-01-01 00:00:00 UTC plus a microsecond part. Only
// 1970-01-01 00:00:00 UTC to 3000-12-31 23:59:59 UTC is a valid calendar
// time: a time outside it converts to seconds -1, and -1 or any negative
// count reads back as the failure values (year, month, day 0; hour, minute,
// second -1), the same on every machine that wrote the files.
class CDeviceTime {
public:
    CDeviceTime() = default;
    explicit CDeviceTime(int64_t seconds, int32_t microseconds = 0);
    CDeviceTime(const CDeviceTime& other) = default;
    CDeviceTime& operator=(const CDeviceTime& other) = default;
    CDeviceTime& operator=(const DEVICE_TIME& in) { return SetDeviceTime(&in); }
    virtual ~CDeviceTime() = default;

    // Fills out in local time; returns this object.
    const CDeviceTime& GetDeviceTime(DEVICE_TIME* out) const;
    // Reads in as local time (fields beyond their range are carried, e.g.
    // February 30 is March 1); the microsecond field is taken as it is.
    CDeviceTime& SetDeviceTime(const DEVICE_TIME* in);
    // Move the time; the microsecond part comes out as 0..999999 always.
    CDeviceTime& AddUSec(int64_t us);
    CDeviceTime& SubUSec(int64_t us);
    // Sets the microsecond part only (not normalised); returns it.
    int32_t SetUSec(int32_t us);

    int64_t GetTime() const { return m_time; }
    int32_t GetUSec() const { return m_usec; }

private:
    int64_t m_time = 0;
    int32_t m_usec = 0;
};
