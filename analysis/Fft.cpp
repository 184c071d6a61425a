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
    // The twiddles of each pass laid out in the order the pass uses them:
    // the pass of span k takes entries k - 1 .. 2k - 2 (the same values as
    // the sine table gives at steps of n / 2k).
    std::vector<double> cosine;
    std::vector<double> sineByPass;
};

void MakePassTwiddles(int n, FftTables& tables)
{
    tables.cosine.assign(size_t(n), 0.0);
    tables.sineByPass.assign(size_t(n), 0.0);
    const int n4 = n / 4;
    for (int k = 1; k < n; k *= 2) {
        const int d = n / (2 * k);
        for (int j = 0; j < k; ++j) {
            tables.cosine[size_t(k - 1 + j)] = tables.sine[size_t(j * d + n4)];
            tables.sineByPass[size_t(k - 1 + j)] = tables.sine[size_t(j * d)];
        }
    }
}

// One pass of butterflies of span k over blocks of 2k points; the halves of
// a block never overlap.
void Pass(int n, int k, const double* __restrict cosine, const double* __restrict sine, double sign, double* x,
          double* y)
{
    for (int i0 = 0; i0 < n; i0 += 2 * k) {
        double* __restrict xa = x + i0;
        double* __restrict xb = x + i0 + k;
        double* __restrict ya = y + i0;
        double* __restrict yb = y + i0 + k;
        for (int j = 0; j < k; ++j) {
            const double c = cosine[j];
            const double s = sign * sine[j];
            const double dx = s * yb[j] + c * xb[j];
            const double dy = c * yb[j] - s * xb[j];
            xb[j] = xa[j] - dx;
            xa[j] += dx;
            yb[j] = ya[j] - dy;
            ya[j] += dy;
        }
    }
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

} // namespace

std::vector<double> FftSineTable(int n)
{
    std::vector<double> table;
    if (IsPowerOfTwo(n) && n >= 4 && n <= kMaxFftSize)
        MakeSineTable(n, table);
    return table;
}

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
        MakePassTwiddles(n, tables);
        tables.n = n;
    }
    const int* bitrev = tables.bitReversal.data();

    for (int i = 0; i < n; ++i) {
        int j = bitrev[i];
        if (i < j) {
            std::swap(x[i], x[j]);
            std::swap(y[i], y[j]);
        }
    }
    // Pass by pass, block by block, so that each pass walks the arrays and
    // its twiddles in order. The inverse negates the sine, exactly.
    const double sign = inverse ? -1.0 : 1.0;
    for (int k = 1; k < n; k *= 2)
        Pass(n, k, tables.cosine.data() + (k - 1), tables.sineByPass.data() + (k - 1), sign, x, y);
    if (!inverse)
        for (int i = 0; i < n; ++i) {
            x[i] /= n;
            y[i] /= n;
        }
    return 0;
}

int RealFFTPower(int n, const double* x, double* power)
{
    if (!IsPowerOfTwo(n) || n < 4 || n > kMaxFftSize || !x || !power)
        return -1;
    // Even samples as real parts, odd ones as imaginary parts: one transform
    // of n/2 points gives both halves' transforms, which the twiddles of n
    // points join into the transform of n points.
    struct Scratch {
        int n = 0;
        std::vector<double> sine;
        std::vector<double> re, im;
    };
    thread_local Scratch scratch;
    const int h = n / 2;
    if (scratch.n != n) {
        MakeSineTable(n, scratch.sine);
        scratch.n = n;
    }
    scratch.re.resize(size_t(h));
    scratch.im.resize(size_t(h));
    double* zr = scratch.re.data();
    double* zi = scratch.im.data();
    for (int m = 0; m < h; ++m) {
        zr[m] = x[2 * m];
        zi[m] = x[2 * m + 1];
    }
    FFT(h, zr, zi);
    const double* sine = scratch.sine.data();
    const int n4 = n / 4;
    for (int k = 0; k <= h; ++k) {
        const int a = k == h ? 0 : k;
        const int b = k == 0 ? 0 : h - k;
        // Even part (Z[k] + conj Z[h-k]) / 2, odd part (Z[k] - conj Z[h-k]) / 2i.
        const double er = (zr[a] + zr[b]) / 2, ei = (zi[a] - zi[b]) / 2;
        const double dr = (zr[a] - zr[b]) / 2, di = (zi[a] + zi[b]) / 2;
        const double orr = di, oi = -dr;
        const double c = sine[k + n4], s = sine[k];
        const double xr = 0.5 * (er + c * orr + s * oi);
        const double xi = 0.5 * (ei + c * oi - s * orr);
        const double p = xr * xr + xi * xi;
        power[k] = p;
        if (k > 0 && k < h)
            power[n - k] = p;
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

void ApplyWindow(CWave* wave, double (*weight)(int, int))
{
    if (!wave)
        return;
    int n = wave->GetRawDataSize();
    bool complex = wave->GetDataType() == DATA_TYPE_COMPLEX || wave->GetDataType() == DATA_TYPE_XCOMPLEX;
    for (int i = 0; i < n; ++i) {
        double w = weight(i, n);
        wave->SetYReal(i, wave->GetYReal(i) * w);
        if (complex)
            wave->SetYImaginary(i, wave->GetYImaginary(i) * w);
    }
}

} // namespace

double HanningWeight(int i, int n) { return 0.5 - 0.5 * std::cos(kTwoPi * i / n); }

double HammingWeight(int i, int n) { return 0.54 - 0.46 * std::cos(kTwoPi * i / n); }

void HanningWindow(CWave* wave) { ApplyWindow(wave, HanningWeight); }

void HammingWindow(CWave* wave) { ApplyWindow(wave, HammingWeight); }
