#include "TW2200/IntervalRules2200.h"

#include <algorithm>

#include "TW8400/DateTime.h"

namespace {

// A scan interval of 0 (none known yet) paces nothing and divides nothing:
// it counts as one tenth.
int64_t Scan(int32_t scan) { return scan > 0 ? scan : 1; }

} // namespace

bool CheckRecordInterval2200(int32_t scan, int32_t interval)
{
    if (interval <= 0 || interval > kLongestInterval2200)
        return false;
    return LeastCommonMultiple(Scan(scan), interval) == interval;
}

void CorrectRecordInterval2200(int32_t scan, int32_t& interval)
{
    const int64_t s = Scan(scan);
    const int64_t k = std::max<int64_t>(interval, 0) / s;
    int64_t v = 0;
    if (s >= 10) {
        v = s * std::max<int64_t>(k, 1);
        if (v > kLongestInterval2200)
            v = s * std::max<int64_t>(kLongestInterval2200 / s, 1);
    } else {
        v = k > 0 ? s * k : 0;
        while (v > 10 && v % 10 != 0)
            v += s;
        // Stepping up may pass the hour: the largest multiple of both the
        // scan interval and a second within it.
        if (v > kLongestInterval2200) {
            const int64_t both = LeastCommonMultiple(s, 10);
            v = both > 0 ? kLongestInterval2200 / both * both : kLongestInterval2200;
        }
    }
    interval = int32_t(v);
}

int CheckCollectionInterval2200(int32_t scan, int32_t& interval)
{
    const int32_t s = int32_t(Scan(scan));
    if (interval < s) {
        const int verdict = interval != 0 ? 1 : 0;
        interval = s;
        return verdict;
    }
    if (CheckRecordInterval2200(s, interval))
        return 0;
    CorrectRecordInterval2200(s, interval);
    return 3;
}
