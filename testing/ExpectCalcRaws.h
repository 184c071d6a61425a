#pragma once
// A device's conversion of whole runs of raw sample values (CalcRaws) against
// its conversion of one sample at a time (Calc, const void* form): every raw
// value of a channel, value and status alike, in runs that start anywhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/Device.h"
#include "platform/core/Bytes.h"

inline void ExpectCalcRawsAsCalc(CDevice& dev, int ch)
{
    SCOPED_TRACE(testing::Message() << "channel " << ch);
    const bool bytes = dev.GetDeviceCommonInf()->GetDataType() == 0;
    const int32_t lowest = bytes ? 0 : INT16_MIN;
    const int count = bytes ? 256 : 65536;
    std::vector<double> values(size_t(count), -1.0);
    std::vector<int> statuses(size_t(count), -99);
    for (int at = 0; at < count;) {
        const int n = std::min(count - at, 997 + at % 7);
        dev.CalcRaws(ch, lowest + at, n, values.data() + at, statuses.data() + at);
        at += n;
    }
    for (int i = 0; i < count; ++i) {
        const int32_t raw = lowest + i;
        uint8_t sample[2] = {};
        if (bytes)
            sample[0] = uint8_t(raw);
        else
            platform::PutI16LE(sample, int16_t(raw));
        int status = -99;
        const double want = dev.Calc(ch, static_cast<const void*>(sample), &status);
        ASSERT_EQ(statuses[size_t(i)], status) << "raw " << raw;
        if (std::isnan(want))
            ASSERT_TRUE(std::isnan(values[size_t(i)])) << "raw " << raw;
        else
            ASSERT_EQ(std::memcmp(&values[size_t(i)], &want, sizeof want), 0)
                << "raw " << raw << ": " << values[size_t(i)] << " against " << want;
    }
}
