#pragma once
// The FFT (radix 4 on split arrays), the Hanning and Hamming windows, and the
// FFT of a wave.

#include <vector>

class CWave;

// In place over n points (a power of two, at most kMaxFftSize) of two
// separate arrays; a negative n asks for the inverse transform. The forward
// transform divides by n, the inverse does not. Returns 0, or -1 when |n| is
// not a usable size. The tables of the last size are kept per thread.
int FFT(int n, double* x, double* y);

constexpr int kMaxFftSize = 65536;

// The ways the transforms can run, each computing the same to rounding: the
// best the processor has; eight doubles to a register (AVX-512; the first
// pass four); four (AVX2); one at a time. For tests and benchmarks: a way
// the processor lacks is not taken. Process-wide.
enum class FftPath { kBest, kAvx512, kAvx2, kPlain };
bool FftPathAvailable(FftPath path);
void SetFftPath(FftPath path);

// The squared magnitudes |X[k]|^2, k = 0..n-1, of the forward transform
// (divided by n) of n real values, computed through a transform of n/2
// points. n: a power of two from 4 to kMaxFftSize. Returns 0, or -1.
int RealFFTPower(int n, const double* x, double* power);

// The sine table the transform of n points uses: n + n/4 entries, entry i
// sin(2 pi i / n), so that the cosine is a quarter further on.
std::vector<double> FftSineTable(int n);

// The largest power of two not above n (0 for n < 1).
int FloorPowerOfTwo(int n);

// The wave's real values, transformed: the wave becomes complex (re, im) with
// X in frequency, over the largest power of two of its points.
int WaveFFT(CWave* wave);

void HanningWindow(CWave* wave);
void HammingWindow(CWave* wave);

// The weights those windows give point i of n (2 pi taken as 6.28318530717958).
double HanningWeight(int i, int n);
double HammingWeight(int i, int n);
