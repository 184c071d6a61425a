#pragma once
// Radix-2 FFT, the Hanning and Hamming windows, and the FFT of a wave.

class CWave;

// In place over n points (a power of two, at most kMaxFftSize); a negative n
// asks for the inverse transform. The forward transform divides by n, the
// inverse does not. Returns 0, or -1 when |n| is not a usable size.
int FFT(int n, double* x, double* y);

constexpr int kMaxFftSize = 65536;

// The largest power of two not above n (0 for n < 1).
int FloorPowerOfTwo(int n);

// The wave's real values, transformed: the wave becomes complex (re, im) with
// X in frequency, over the largest power of two of its points.
int WaveFFT(CWave* wave);

void HanningWindow(CWave* wave);
void HammingWindow(CWave* wave);
