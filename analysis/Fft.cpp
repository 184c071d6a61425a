#include "Fft.h"

#include "Wave.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.28318530717958;

// Sine table of n + n/4 entries (sin(2 pi i / n)), built by recurrence so that
// one table serves both the sine and, a quarter further on, the cosine.
void MakeSineTable(int n, std::vector<double>& table)
{
    int n2 = n / 2, n4 = n / 4, n8 = n / 8;
    table.assign(size_t(n + n4), 0.0);
    double t = std::sin(kPi / n);
    double dc = 2 * t * t;
    double ds = std::sqrt(dc * (2 - dc));
    t = 2 * dc;
    double c = table[n4] = 1;
    double s = table[0] = 0;
    for (int i = 1; i < n8; ++i) {
        c -= dc;
        dc += t * c;
        s += ds;
        ds -= t * s;
        table[i] = s;
        table[n4 - i] = c;
    }
    if (n8 != 0)
        table[n8] = std::sqrt(0.5);
    for (int i = 0; i < n4; ++i)
        table[n2 - i] = table[i];
    for (int i = 0; i < n2 + n4; ++i)
        table[i + n2] = -table[i];
}

void MakeBitReversal(int n, std::vector<int>& table)
{
    table.assign(size_t(n), 0);
    int n2 = n / 2, i = 0, j = 0;
    for (;;) {
        table[i] = j;
        if (++i >= n)
            break;
        int k = n2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
}

// The tables of the last size are kept per thread: the analysis device and a
// display may transform on different threads at once.
struct FftTables {
    int n = 0;
    std::vector<double> sine;
    std::vector<int> bitReversal;
};

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

} // namespace

int FloorPowerOfTwo(int n)
{
    if (n < 1)
        return 0;
    int p = 1;
    while (p <= n / 2)
        p *= 2;
    return p;
}

int FFT(int n, double* x, double* y)
{
    bool inverse = n < 0;
    if (inverse)
        n = -n;
    if (!IsPowerOfTwo(n) || n > kMaxFftSize || !x || !y)
        return -1;
    if (n < 4) {
        // The quarter-period cosine lookup needs n >= 4; two points are one butterfly.
        if (n == 2) {
            double x0 = x[0], y0 = y[0];
            x[0] = x0 + x[1];
            y[0] = y0 + y[1];
            x[1] = x0 - x[1];
            y[1] = y0 - y[1];
            if (!inverse)
                for (int i = 0; i < 2; ++i) {
                    x[i] /= 2;
                    y[i] /= 2;
                }
        }
        return 0;
    }

    thread_local FftTables tables;
    if (tables.n != n) {
        MakeSineTable(n, tables.sine);
        MakeBitReversal(n, tables.bitReversal);
        tables.n = n;
    }
    const double* sine = tables.sine.data();
    const int* bitrev = tables.bitReversal.data();
    int n4 = n / 4;

    for (int i = 0; i < n; ++i) {
        int j = bitrev[i];
        if (i < j) {
            std::swap(x[i], x[j]);
            std::swap(y[i], y[j]);
        }
    }
    for (int k = 1, k2; k < n; k = k2) {
        int h = 0;
        k2 = k + k;
        int d = n / k2;
        for (int j = 0; j < k; ++j) {
            double c = sine[h + n4];
            double s = inverse ? -sine[h] : sine[h];
            for (int i = j; i < n; i += k2) {
                int ik = i + k;
                double dx = s * y[ik] + c * x[ik];
                double dy = c * y[ik] - s * x[ik];
                x[ik] = x[i] - dx;
                x[i] += dx;
                y[ik] = y[i] - dy;
                y[i] += dy;
            }
            h += d;
        }
    }
    if (!inverse)
        for (int i = 0; i < n; ++i) {
            x[i] /= n;
            y[i] /= n;
        }
    return 0;
}

int WaveFFT(CWave* wave)
{
    if (!wave)
        return -1;
    int n = FloorPowerOfTwo(wave->GetRawDataSize());
    if (n > kMaxFftSize)
        n = kMaxFftSize;
    if (n == 0)
        return -1;
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        re[i] = wave->GetYReal(i);
    FFT(n, re.data(), im.data());
    wave->SetRawDataSize(n);
    wave->SetDataType(DATA_TYPE_COMPLEX);
    wave->SetDataKindX(DATA_KIND_FREQUENCY);
    for (int i = 0; i < n; ++i) {
        wave->SetYReal(i, re[i]);
        wave->SetYImaginary(i, im[i]);
    }
    return 0;
}

namespace {

void ApplyWindow(CWave* wave, double (*weight)(double))
{
    if (!wave)
        return;
    int n = wave->GetRawDataSize();
    bool complex = wave->GetDataType() == DATA_TYPE_COMPLEX || wave->GetDataType() == DATA_TYPE_XCOMPLEX;
    for (int i = 0; i < n; ++i) {
        double w = weight(kTwoPi * i / n);
        wave->SetYReal(i, wave->GetYReal(i) * w);
        if (complex)
            wave->SetYImaginary(i, wave->GetYImaginary(i) * w);
    }
}

} // namespace

void HanningWindow(CWave* wave)
{
    ApplyWindow(wave, [](double a) -> double { return 0.5 - 0.5 * std::cos(a); });
}

void HammingWindow(CWave* wave)
{
    ApplyWindow(wave, [](double a) -> double { return 0.54 - 0.46 * std::cos(a); });
}
