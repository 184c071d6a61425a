#pragma once
// The TW2200 family's rules for recording intervals against the scan
// interval, both in tenths of a second: an interval is a positive multiple
// of the scan interval and at most one hour (36,000 tenths).

#include <cstdint>

constexpr int32_t kLongestInterval2200 = 36000;

// True when interval is a positive multiple of scan and at most an hour.
bool CheckRecordInterval2200(int32_t scan, int32_t interval);
// Moves interval onto an accepted value: a multiple of scan (rounded down,
// at least one scan), at most an hour; below a scan of a second the value
// is also stepped up until it is a multiple of a second.
void CorrectRecordInterval2200(int32_t scan, int32_t& interval);
// The check before an interval is sent: 0 accepted; 1 raised to the scan
// interval (0 when it was 0); 3 corrected by CorrectRecordInterval2200.
int CheckCollectionInterval2200(int32_t scan, int32_t& interval);
