#pragma once
// A TW2200 instrument recording file built from named fields, for the
// conversion tests, the fuzz seeds and the benchmark: the header fields the
// conversion reads at their places, then the records.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Bytes.h"

namespace tw2200test {

struct InstChannel {
    uint8_t type = 1;     // 1 voltage, 2 TC, 3 RTD, 4 DI, 7 strain, 8 pulse, 9 contact; else none
    uint8_t range = 5;    // the file's range code (3 .. 24 give range code - 1)
    uint8_t setting = 0;  // byte 4, taken over unchanged
    uint16_t gauge = 200; // hundredths
    bool scaling = false;
    int16_t inDecimal = 0, outDecimal = 0;
    float in1 = 0, in2 = 0, out1 = 0, out2 = 0;
    std::string unit;
    // Trigger conditions A, B, C: kind and level.
    int16_t triggerKind[3] = {};
    int16_t triggerLevel[3] = {};
    // Four alarms: level and kind.
    int16_t alarmLevel[4] = {};
    int16_t alarmKind[4] = {};
};

struct InstRow {
    uint16_t word = 0;
    uint32_t elapsed = 0; // tenths of a second since the first record
    std::vector<int16_t> values;
};

struct InstFile {
    // Channels 1 and 2 in use, the others none: records of two values.
    InstFile() { Use({1, 2}); }
    // Only these channels in use (their input type voltage unless set), in
    // channel order: the records hold one value each of them.
    void Use(std::initializer_list<int> used) { Use(std::vector<int>(used)); }
    void Use(const std::vector<int>& used)
    {
        for (size_t i = 0; i < ch.size(); ++i) {
            const bool on = std::find(used.begin(), used.end(), int(i + 1)) != used.end();
            if (!on)
                ch[i].type = 0;
            else if (ch[i].type == 0 || (ch[i].type >= 5 && ch[i].type <= 6) || ch[i].type > 9)
                ch[i].type = 1;
        }
        channels = int16_t(used.size());
    }

    std::string model = "KV52-121";
    uint8_t startDigits[12] = {2, 6, 0, 1, 1, 5, 1, 2, 3, 0, 4, 5}; // 26-01-15 12:30:45
    int64_t claimedRecords = -1; // -1: the rows there are
    int16_t channels = 2;
    int32_t interval = 1; // tenths
    int16_t adTime = 0;
    uint8_t firstDate[3] = {26, 1, 15};
    uint8_t firstTime[3] = {12, 30, 45};
    std::array<InstChannel, 10> ch{};
    uint8_t startTrigger[4] = {};
    uint8_t endTrigger[4] = {};
    uint32_t startSeconds = 0, endSeconds = 0;
    uint8_t intervalOff = 0;
    uint8_t mode = 0;
    uint8_t entries = 0;
    int16_t entryTime[5] = {};
    uint16_t entryCount[5] = {};
    uint8_t alarmBytes[3] = {};
    std::vector<InstRow> rows;
    size_t cutTo = 0; // non-zero: the file ends after this many bytes

    std::vector<uint8_t> Bytes() const
    {
        const size_t recordSize = 2 * size_t(std::max<int16_t>(channels, 0)) + 6;
        std::vector<uint8_t> f(4096 + rows.size() * recordSize + 8, 0);
        uint8_t* h = f.data();
        std::memcpy(h + 4, model.data(), std::min<size_t>(model.size(), 12));
        std::memcpy(h + 36, startDigits, 12);
        platform::PutU32BE(h + 52, uint32_t(claimedRecords < 0 ? int64_t(rows.size()) : claimedRecords));
        platform::PutI16BE(h + 60, channels);
        platform::PutI32BE(h + 128, interval);
        platform::PutI16BE(h + 138, adTime);
        std::memcpy(h + 142, firstDate, 3);
        std::memcpy(h + 145, firstTime, 3);
        for (size_t i = 0; i < ch.size(); ++i) {
            const InstChannel& c = ch[i];
            uint8_t* r = h + 164 + 32 * i;
            r[0] = c.type;
            r[1] = c.range;
            r[4] = c.setting;
            platform::PutU16BE(r + 28, c.gauge);
            const size_t blocks[3] = {508, 588, 548}; // A, B, C
            for (size_t k = 0; k < 3; ++k) {
                platform::PutI16BE(h + blocks[k] + 4 * i, c.triggerKind[k]);
                platform::PutI16BE(h + blocks[k] + 4 * i + 2, c.triggerLevel[k]);
            }
            for (size_t k = 0; k < 4; ++k) {
                platform::PutI16BE(h + 1376 + 36 * i + 8 * k, c.alarmLevel[k]);
                platform::PutI16BE(h + 1376 + 36 * i + 8 * k + 2, c.alarmKind[k]);
            }
            platform::PutU16BE(h + 1848 + 2 * i, c.scaling ? 1 : 0);
            platform::PutI16BE(h + 1868 + 2 * i, c.inDecimal);
            platform::PutI16BE(h + 1888 + 2 * i, c.outDecimal);
            platform::PutF32BE(h + 1944 + 4 * i, c.in2);
            platform::PutF32BE(h + 1984 + 4 * i, c.in1);
            platform::PutF32BE(h + 2024 + 4 * i, c.out2);
            platform::PutF32BE(h + 2064 + 4 * i, c.out1);
            std::memcpy(h + 2184 + 8 * i, c.unit.data(), std::min<size_t>(c.unit.size(), 8));
        }
        std::memcpy(h + 629, startTrigger, 4);
        platform::PutU32BE(h + 634, startSeconds);
        std::memcpy(h + 647, endTrigger, 4);
        platform::PutU32BE(h + 652, endSeconds);
        h[665] = intervalOff;
        h[682] = mode;
        h[706] = entries;
        for (size_t i = 0; i < 5; ++i) {
            platform::PutI16BE(h + 708 + 2 * i, entryTime[i]);
            platform::PutU16BE(h + 718 + 4 * i + 2, entryCount[i]);
        }
        std::memcpy(h + 1734, alarmBytes, 3);
        for (size_t r = 0; r < rows.size(); ++r) {
            uint8_t* p = f.data() + 4096 + r * recordSize;
            platform::PutU16BE(p, rows[r].word);
            platform::PutU32BE(p + 2, rows[r].elapsed);
            for (size_t c = 0; c < rows[r].values.size() && c < size_t(std::max<int16_t>(channels, 0)); ++c)
                platform::PutI16BE(p + 6 + 2 * c, rows[r].values[c]);
        }
        // At least the whole header of 4,104 bytes; records start at 4,096.
        f.resize(std::max<size_t>(4104, 4096 + rows.size() * recordSize));
        if (cutTo)
            f.resize(std::min(cutTo, f.size()));
        return f;
    }
};

} // namespace tw2200test
