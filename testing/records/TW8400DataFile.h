/*
 * Builds the bytes of a data file in memory. Build sizes one zero-filled vector from DataStart and
 * RecordSize, then writes the fixed header, the per-channel tables and the records into it. The
 * channel count moves the tables and the start of the data, so the offsets in Build and the sum in
 * DataStart must change together. Fields that Build does not write stay 0.
 */
#pragma once
// The TW8400 instrument's own data file ("//TW8400DAT", big-endian), built
// from named fields: for the converter's tests, its fuzz seeds and its
// benchmark. Only the fields the converter reads are set.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/Bytes.h"

namespace testing_support {

struct TW8400DataChannel {
    int number = 0;
    uint8_t kind = 0, selector = 0, junction = 0, unitSelector = 0;
    int16_t gauge = 0; // hundredths
    int32_t balance = 0;
    // Build writes the flag and the four scaling values separately, so the values reach the file
    // even when this is false.
    bool scaling = false;
    float in1 = 0, in2 = 0, out1 = 0, out2 = 0;
    uint8_t decimalsPlusOne = 0;
    const char* unit = "";
    uint8_t startMode = 0;
    float startLevel = 0;
    uint8_t alarmMode = 0;
    float alarmLevel = 0;
    uint8_t thirdTable = 0;
};

struct TW8400DataRecord {
    uint32_t time = 0; // time words: hundredths with a time factor of 10,000
    std::vector<int16_t> samples;
};

struct TW8400DataFile {
    std::vector<TW8400DataChannel> channels; // ascending channel numbers
    std::vector<TW8400DataRecord> records;   // one a slot
    std::vector<int> presentUnits = {1, 2};
    int32_t interval = 10; // hundredths
    int32_t timeFactor = 10000;
    int32_t triggerIndex = 3, startIndex = 2;
    int16_t unitMode = 0;
    uint8_t year = 26, month = 3, day = 14, hour = 12, minute = 30, second = 15;
    // From 0 up this replaces the slot count in the header while the records stay as they are, so
    // the two can disagree; a negative value writes the real count.
    int32_t slotsOverride = -1;

    int n() const { return int(channels.size()); }
    // With two channels the records start at 732 + 856 + 900 = 2488.
    int64_t DataStart() const { return 732 + 428LL * n() + 900; }
    // Two bytes left at 0, four of time and two a channel: 10 bytes with two channels.
    int64_t RecordSize() const { return (int64_t(n()) + 3) * 2; }

    std::vector<uint8_t> Build() const
    {
        using platform::PutF32BE;
        using platform::PutI16BE;
        using platform::PutI32BE;
        const int64_t n = this->n();
        std::vector<uint8_t> f(size_t(DataStart() + int64_t(records.size()) * RecordSize()), 0);
        uint8_t* h = f.data();
        std::memcpy(h, "//TW8400DAT", 11);
        PutI32BE(h + 132, int32_t(DataStart()));
        PutI32BE(h + 136, slotsOverride >= 0 ? slotsOverride : int32_t(records.size()));
        PutI16BE(h + 144, int16_t(n));
        for (const TW8400DataChannel& c : channels) {
            // One 16-bit word holds ten channels, lowest bit first: channel 12 sets bit 1 of the
            // word at 150. Numbers start at 1.
            uint8_t* mask = h + 148 + size_t((c.number - 1) / 10) * 2;
            PutI16BE(mask, int16_t(platform::GetU16BE(mask) | (1u << ((c.number - 1) % 10))));
        }
        PutI32BE(h + 208, triggerIndex);
        PutI32BE(h + 212, timeFactor);
        PutI16BE(h + 264, unitMode);
        PutI16BE(h + 268, 1);
        // Unit 1 marks byte 272, unit 2 byte 273.
        for (int u : presentUnits)
            h[271 + u] = 1;
        PutI32BE(h + 304, interval);
        PutI32BE(h + 308, interval);
        const uint8_t start[7] = {year, month, day, 0, hour, minute, second};
        std::memcpy(h + 316, start, 7);
        PutI32BE(h + 344, startIndex);
        PutI32BE(h + 592, 1);
        for (size_t i = 0; i < channels.size(); ++i) {
            const TW8400DataChannel& c = channels[i];
            uint8_t* a = h + 672 + i * 292;
            a[0] = c.kind;
            a[1] = c.selector;
            a[2] = c.junction;
            a[3] = c.unitSelector;
            PutI16BE(a + 6, c.gauge);
            PutI32BE(a + 8, c.balance);
            // Each table holds its entries for all channels before the next table begins, so its
            // start depends on n and its stride on the entry size.
            uint8_t* b = h + 672 + 292 * n + i * 40;
            b[0] = c.scaling ? 1 : 0;
            PutF32BE(b + 4, c.in1);
            PutF32BE(b + 8, c.in2);
            PutF32BE(b + 12, c.out1);
            PutF32BE(b + 16, c.out2);
            b[29] = c.decimalsPlusOne;
            // Copied without its end zero; the text has the 8 bytes from 32 to the end of the
            // 40-byte entry.
            std::memcpy(b + 32, c.unit, std::strlen(c.unit));
            uint8_t* st = h + 716 + 332 * n + i * 16;
            st[0] = c.startMode;
            PutF32BE(st + 4, c.startLevel);
            uint8_t* al = h + 732 + 380 * n + i * 48;
            al[1] = c.alarmMode;
            PutF32BE(al + 4, c.alarmLevel);
            al[9] = 1;
            // Placed by channel number, not by position in the list; channel 300 takes the last
            // byte before the records.
            h[732 + 428 * n + 600 + c.number - 1] = c.thirdTable;
        }
        for (size_t r = 0; r < records.size(); ++r) {
            uint8_t* p = h + DataStart() + int64_t(r) * RecordSize();
            platform::PutU32BE(p + 2, records[r].time);
            // Missing samples stay 0 and surplus ones are left out, so the record size holds.
            for (int c = 0; c < n && size_t(c) < records[r].samples.size(); ++c)
                PutI16BE(p + 6 + c * 2, records[r].samples[size_t(c)]);
        }
        return f;
    }
};

} // namespace testing_support
