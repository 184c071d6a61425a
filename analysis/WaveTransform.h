#pragma once
// Element-wise operations, filters and the frame average on waves. Source and
// destination may be the same wave. Each operation handles the source's raw
// size of points for time data and its view size for spectra, and gives the
// destination the source's sampling frequency, data type, X kind and
// availability unless noted. Results are 0 unless noted.

class CWave;
class CWaves;

class CWaveTransform {
public:
    // Every value but bin 0 multiplied by f (real and imaginary parts).
    int MultiplicationType2(double f, const CWave* src, CWave* dst);
    // Complex to real: the squared magnitude.
    int Pow2(const CWave* src, CWave* dst);
    int Sqr(const CWave* src, CWave* dst);
    // value / d; a divisor of 0 leaves the values unchanged and gives -1.
    int Division(const CWave* src, double d, CWave* dst);
    int Division(CWave* wave, double d);
    int Addition(CWave* a, const CWave* b);
    int Addition(CWave* a, double value);
    int Addition(const CWave* a, const CWave* b, CWave* dst);
    int Subtract(const CWave* a, const CWave* b, CWave* dst);
    int Multiplication(const CWave* a, const CWave* b, CWave* dst);
    int Multiplication(double f, const CWave* a, CWave* dst);
    // Running sum divided by the sampling frequency; 2 when the frequency is not positive.
    int Integral(CWave* wave);
    // dst[i] = sum of waves[0..count-1][i] for i < n.
    int Sigma(int count, int n, CWave* const* waves, CWave* dst);
    int CenterMirror(const CWave* src, CWave* dst);
    // type 1 band-pass a..d, 2 notch, 3 high-pass with edges c..d, 4 low-pass
    // with edges a..b; linear ramps between edges. -1 when the wave is empty
    // or half the sampling frequency is below d.
    int GetFilterWave(const CWave* wave, int type, double a, double b, double c, double d, CWave* dst);
    // Mean of every wave of the table into dst; 2 when the table is empty.
    int Average(CWaves* waves, CWave* dst);
};
