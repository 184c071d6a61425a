/*
 * Element-wise arithmetic, filtering and averaging on waves. The usual path is to refuse null
 * waves with -1, limit the loop to points the arrays share, copy the source's attributes to the
 * destination and then write point by point. Where source and destination are the same wave, a
 * point is read before it is overwritten; Pow2 and CenterMirror need a buffer for that. Average is
 * built on Addition, and GetFilterWave takes its weights from FilterGain.
 */
#include "WaveTransform.h"

#include "Wave.h"
#include "Waves.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool IsComplex(const CWave* w)
{
    return w->GetDataType() == DATA_TYPE_COMPLEX || w->GetDataType() == DATA_TYPE_XCOMPLEX;
}

int PointCount(const CWave* src)
{
    // A view size beyond the array is cut to the raw size: raw 512 and view 600 give 512.
    int n = src->GetDataKindX() == DATA_KIND_TIME ? src->GetRawDataSize() : src->GetViewDataSize();
    return std::clamp(n, 0, src->GetRawDataSize());
}

// Points that both waves hold, so no operation reaches past either array.
int CommonCount(const CWave* src, const CWave* dst)
{
    return std::min(PointCount(src), dst->GetRawDataSize());
}

// The view size, unit, comment and device and channel numbers of dst stay as they were.
void CopyAttributes(const CWave* src, CWave* dst)
{
    if (src == dst)
        return;
    dst->SetSamplingFrequency(src->GetSamplingFrequency());
    dst->SetDataType(src->GetDataType());
    dst->SetDataKindX(src->GetDataKindX());
    dst->SetAvailable(src->GetAvailable());
}

using BinaryOp = double (*)(double, double);

int Combine(const CWave* a, const CWave* b, CWave* dst, BinaryOp op, bool imaginaryToo)
{
    if (!a || !b || !dst)
        return -1;
    int n = std::min(CommonCount(a, dst), b->GetRawDataSize());
    // Worked out before CopyAttributes, which replaces b's data type when dst is b.
    bool complex = imaginaryToo && IsComplex(a) && IsComplex(b);
    CopyAttributes(a, dst);
    for (int i = 0; i < n; ++i) {
        dst->SetYReal(i, op(a->GetYReal(i), b->GetYReal(i)));
        if (complex)
            dst->SetYImaginary(i, op(a->GetYImaginary(i), b->GetYImaginary(i)));
    }
    return 0;
}

double Add(double x, double y) { return x + y; }
double Sub(double x, double y) { return x - y; }

// Ramp(15, 10, 20) is 0.5. Equal edges would divide by zero, so they give 0.
double Ramp(double f, double from, double to)
{
    if (to == from)
        return 0.0;
    return std::clamp((f - from) / (to - from), 0.0, 1.0);
}

// With edges 10, 20, 30, 40 the band-pass gives 0.5 at 15, 1 at 25 and 0.5 at 35. The outer
// comparisons come before Ramp, so two equal edges make a step. An unknown type passes everything
// unchanged.
double FilterGain(int type, double f, double a, double b, double c, double d)
{
    auto bandPass = [&] {
        if (f < a || f > d)
            return 0.0;
        if (f < b)
            return Ramp(f, a, b);
        if (f > c)
            return 1.0 - Ramp(f, c, d);
        return 1.0;
    };
    switch (type) {
    case 1: return bandPass();
    case 2: return 1.0 - bandPass();
    case 3: return f < c ? 0.0 : (f >= d ? 1.0 : Ramp(f, c, d));
    case 4: return f <= a ? 1.0 : (f > b ? 0.0 : 1.0 - Ramp(f, a, b));
    default: return 1.0;
    }
}

} // namespace

int CWaveTransform::MultiplicationType2(double f, const CWave* src, CWave* dst)
{
    if (!src || !dst)
        return -1;
    int n = CommonCount(src, dst);
    bool complex = IsComplex(src);
    CopyAttributes(src, dst);
    for (int i = 0; i < n; ++i) {
        // Bin 0 keeps the factor 1: with f = 2 the values 3, 4, 5 become 3, 8, 10.
        double k = i == 0 ? 1.0 : f;
        dst->SetYReal(i, src->GetYReal(i) * k);
        if (complex)
            dst->SetYImaginary(i, src->GetYImaginary(i) * k);
    }
    return 0;
}

int CWaveTransform::Pow2(const CWave* src, CWave* dst)
{
    if (!src || !dst)
        return -1;
    int n = CommonCount(src, dst);
    bool complex = IsComplex(src);
    // The powers are collected first because dst may be src: turning it into a real wave changes
    // the layout the getters read. 3 + 4i gives 25.
    std::vector<double> power(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        double re = src->GetYReal(i), im = complex ? src->GetYImaginary(i) : 0.0;
        power[i] = re * re + im * im;
    }
    CopyAttributes(src, dst);
    // Has to follow CopyAttributes, which hands dst the source's type.
    dst->SetDataType(DATA_TYPE_REAL);
    for (int i = 0; i < n; ++i)
        dst->SetYReal(i, power[i]);
    return 0;
}

// Takes the square root, not the square, of the real parts: 9 gives 3, and a negative value counts
// as 0 so that no NaN arises.
int CWaveTransform::Sqr(const CWave* src, CWave* dst)
{
    if (!src || !dst)
        return -1;
    int n = CommonCount(src, dst);
    CopyAttributes(src, dst);
    for (int i = 0; i < n; ++i)
        dst->SetYReal(i, std::sqrt(std::max(0.0, src->GetYReal(i))));
    return 0;
}

int CWaveTransform::Division(const CWave* src, double d, CWave* dst)
{
    if (!src || !dst)
        return -1;
    int n = CommonCount(src, dst);
    CopyAttributes(src, dst);
    for (int i = 0; i < n; ++i) {
        double v = src->GetYReal(i);
        dst->SetYReal(i, d == 0.0 || v == 0.0 ? v : v / d);
    }
    // With a divisor of 0 the attributes and values have still reached dst, so -1 does not mean
    // that dst is untouched.
    return d == 0.0 ? -1 : 0;
}

int CWaveTransform::Division(CWave* wave, double d) { return Division(wave, d, wave); }

int CWaveTransform::Addition(CWave* a, const CWave* b) { return Combine(a, b, a, Add, true); }

int CWaveTransform::Addition(CWave* a, double value)
{
    if (!a)
        return -1;
    int n = PointCount(a);
    for (int i = 0; i < n; ++i)
        a->SetYReal(i, a->GetYReal(i) + value);
    return 0;
}

int CWaveTransform::Addition(const CWave* a, const CWave* b, CWave* dst) { return Combine(a, b, dst, Add, true); }

int CWaveTransform::Subtract(const CWave* a, const CWave* b, CWave* dst) { return Combine(a, b, dst, Sub, true); }

int CWaveTransform::Multiplication(const CWave* a, const CWave* b, CWave* dst)
{
    if (!a || !b || !dst)
        return -1;
    int n = std::min(CommonCount(a, dst), b->GetRawDataSize());
    bool complex = IsComplex(a) && IsComplex(b);
    CopyAttributes(a, dst);
    for (int i = 0; i < n; ++i) {
        if (complex) {
            // Both parts are computed before either is written, since dst may be a or b. (1 +
            // 2i)(3 + 4i) gives -5 + 10i.
            auto z = a->GetYComplexData(i) * b->GetYComplexData(i);
            dst->SetYReal(i, z.real());
            dst->SetYImaginary(i, z.imag());
        } else {
            dst->SetYReal(i, a->GetYReal(i) * b->GetYReal(i));
        }
    }
    return 0;
}

int CWaveTransform::Multiplication(double f, const CWave* a, CWave* dst)
{
    if (!a || !dst)
        return -1;
    int n = CommonCount(a, dst);
    bool complex = IsComplex(a);
    CopyAttributes(a, dst);
    for (int i = 0; i < n; ++i) {
        dst->SetYReal(i, a->GetYReal(i) * f);
        if (complex)
            dst->SetYImaginary(i, a->GetYImaginary(i) * f);
    }
    return 0;
}

int CWaveTransform::Integral(CWave* wave)
{
    if (!wave)
        return -1;
    double fs = wave->GetSamplingFrequency();
    // Written as a negated comparison so that a NaN frequency is refused too.
    if (!(fs > 0.0))
        return 2;
    int n = PointCount(wave);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        // The sum stays undivided: at 2 Hz the values 1, 1, 1 become 0.5, 1, 1.5.
        sum += wave->GetYReal(i);
        wave->SetYReal(i, sum / fs);
    }
    return 0;
}

// Sums real parts only and leaves the attributes of dst alone. Null waves and waves too short for
// point i add nothing.
int CWaveTransform::Sigma(int count, int n, CWave* const* waves, CWave* dst)
{
    if (!waves || !dst || count < 1)
        return -1;
    n = std::min(n, dst->GetRawDataSize());
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int w = 0; w < count; ++w)
            if (waves[w] && i < waves[w]->GetRawDataSize())
                sum += waves[w]->GetYReal(i);
        dst->SetYReal(i, sum);
    }
    return 0;
}

// Keeps the first half and fills the second with its mirror image: 8 points take theirs from 0 1 2
// 3 4 3 2 1. Imaginary parts are copied without a change of sign.
int CWaveTransform::CenterMirror(const CWave* src, CWave* dst)
{
    if (!src || !dst)
        return -1;
    int n = CommonCount(src, dst);
    // Buffered for the in-place case: with 7 points, point 3 takes the value of 4 and point 4 that
    // of 3.
    std::vector<double> re(size_t(std::max(n, 0))), im(re.size());
    for (int i = 0; i < n; ++i) {
        re[i] = src->GetYReal(i);
        im[i] = src->GetYImaginary(i);
    }
    CopyAttributes(src, dst);
    bool complex = IsComplex(src);
    int half = n / 2;
    for (int i = 0; i < n; ++i) {
        int from = i < half ? i : n - half - (i - half);
        // Needed for a single point, where the formula gives index 1.
        from = std::clamp(from, 0, n - 1);
        dst->SetYReal(i, re[from]);
        if (complex)
            dst->SetYImaginary(i, im[from]);
    }
    return 0;
}

int CWaveTransform::GetFilterWave(const CWave* wave, int type, double a, double b, double c, double d, CWave* dst)
{
    if (!wave || !dst)
        return -1;
    int n = CommonCount(wave, dst);
    double fs = wave->GetSamplingFrequency();
    // Checked before anything is written, so a refusal leaves dst unchanged.
    if (n < 1 || fs / 2 < d)
        return -1;
    CopyAttributes(wave, dst);
    bool complex = IsComplex(wave);
    // Bin spacing follows from the raw size, not from n, which is the smaller view size for a
    // spectrum. At 1000 Hz and 8 points it is 125 Hz, and point 6 counts as bin 2, 250 Hz.
    double step = fs / wave->GetRawDataSize();
    for (int i = 0; i < n; ++i) {
        // Bins above the middle are the mirrored negative frequencies.
        int bin = i <= wave->GetRawDataSize() / 2 ? i : wave->GetRawDataSize() - i;
        double gain = FilterGain(type, bin * step, a, b, c, d);
        dst->SetYReal(i, wave->GetYReal(i) * gain);
        if (complex)
            dst->SetYImaginary(i, wave->GetYImaginary(i) * gain);
    }
    return 0;
}

int CWaveTransform::Average(CWaves* waves, CWave* dst)
{
    if (!waves || !dst || waves->GetCount() < 1)
        return 2;
    // Wave 1 starts the sum, so the loop adds from wave 2 on.
    dst->CopyData(waves->GetItem(1));
    for (int w = 2; w <= waves->GetCount(); ++w)
        Addition(dst, waves->GetItem(w));
    int count = waves->GetCount();
    // Read only now, because CopyData has replaced the array of dst.
    int n = PointCount(dst);
    bool complex = IsComplex(dst);
    for (int i = 0; i < n; ++i) {
        dst->SetYReal(i, dst->GetYReal(i) / count);
        if (complex)
            dst->SetYImaginary(i, dst->GetYImaginary(i) / count);
    }
    // Comes last so that the stored extremes describe the means and not the sums.
    dst->SetMaxMin();
    return 0;
}
