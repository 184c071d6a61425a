#pragma once
// The tight loop of the readers' block cache: the largest and smallest raw
// sample of every value slot of a line, over runs of lines, with the line at
// which each was first met. It reads raw samples only; what they mean is the
// reader's business.

#include <cstdint>

// Lines of `slots` samples lie `stride` samples apart; the count lines are
// cut into runs of runLines lines (1 to kMaxScanRunLines; the last run may be
// shorter). For run r and slot s, entry r x slots + s of the outputs holds
// the largest and the smallest sample and the offset within the run of the
// first line holding each (a later equal sample does not move it). The
// 16-bit scan reads whole registers of samples: kScanPaddingBytes past the
// last line must be readable.
constexpr int kMaxScanRunLines = 32767;
constexpr int kScanPaddingBytes = 32;
void ScanRunExtremes(const int16_t* lines, int64_t count, int stride, int slots, int runLines, int16_t* high,
                     int16_t* highAt, int16_t* low, int16_t* lowAt);
// The ways the 16-bit scan can run, each finding the same: the best the
// processor has; lines of 16 samples two to a register (AVX-512; other
// lines as with AVX2); sixteen slots to a register (AVX2); one sample at a
// time. A way the processor lacks falls back to the next one.
enum class ScanPath { kBest, kAvx512, kAvx2, kPlain };
bool ScanPathAvailable(ScanPath path);
void ScanRunExtremes(ScanPath path, const int16_t* lines, int64_t count, int stride, int slots, int runLines,
                     int16_t* high, int16_t* highAt, int16_t* low, int16_t* lowAt);
void ScanRunExtremes(const uint8_t* lines, int64_t count, int stride, int slots, int runLines, uint8_t* high,
                     int16_t* highAt, uint8_t* low, int16_t* lowAt);
