/*
 * Keeps a wave's points in one flat array of doubles whose packing depends on the data type. The
 * offset methods turn a point number into an array index, or -1 when the point or the part asked
 * for does not exist, and the element getters and setters go through them. The raw size bounds
 * those accesses, while the view size limits the scan for extremes on a frequency axis and scales
 * the largest x.
 */
#include "Wave.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

CWave::CWave(int points)
{
    if (points > 0) {
        m_rawSize = points;
        m_viewSize = points;
        // Three doubles a point is the widest layout (x, real, imaginary), so the offsets of every
        // data type fit: 10 points take 30.
        m_data.assign(size_t(points) * 3, 0.0);
    }
}

CWave::~CWave() = default;

// Zeroes the values and sets both sizes; frequency, data type and axis kind stay as they were.
void CWave::Reset(int points)
{
    points = std::max(points, 0);
    m_data.assign(size_t(points) * 3, 0.0);
    m_rawSize = points;
    m_viewSize = points;
}

// Can only shrink: a larger or negative size is ignored. The array and the view size are left
// alone.
void CWave::SetRawDataSize(int size)
{
    if (size >= 0 && size < m_rawSize)
        m_rawSize = size;
}

void CWave::SetComplexDataSize(int viewSize)
{
    m_viewSize = viewSize;
    // Bin width times points viewed: 1000 Hz over 500 points with 200 viewed gives 2 * 200 = 400.
    if (m_dataType == DATA_TYPE_REAL || m_dataType == DATA_TYPE_COMPLEX)
        m_maxX = m_rawSize == 0 ? 0.0 : m_frequency / m_rawSize * viewSize;
}

void CWave::SetSamplingFrequency(double frequency)
{
    m_frequency = frequency;
    if (m_dataType == DATA_TYPE_REAL)
        m_maxX = frequency == 0.0 ? 0.0 : m_rawSize / frequency;
}

void CWave::SetUnit(const std::string& unit) { m_unit = platform::FitCp932(unit, 9); }

void CWave::SetComment(const std::string& comment) { m_comment = platform::FitCp932(comment, 255); }

const char* CWave::GetUnitX() const { return m_kindX == DATA_KIND_TIME ? "s" : "Hz"; }

int CWave::ValuesPerPoint() const
{
    switch (m_dataType) {
    case DATA_TYPE_REAL: return 1;
    case DATA_TYPE_XY:
    case DATA_TYPE_COMPLEX: return 2;
    case DATA_TYPE_XCOMPLEX: return 3;
    default: return 0;
    }
}

// Point 2 sits at index 2 for real, 5 for xy, 4 for complex and 7 for xcomplex data.
int CWave::RealOffset(int i) const
{
    if (i < 0 || i >= m_rawSize)
        return -1;
    switch (m_dataType) {
    case DATA_TYPE_REAL: return i;
    case DATA_TYPE_XY: return 2 * i + 1;
    case DATA_TYPE_COMPLEX: return 2 * i;
    case DATA_TYPE_XCOMPLEX: return 3 * i + 1;
    default: return -1;
    }
}

int CWave::ImaginaryOffset(int i) const
{
    if (i < 0 || i >= m_rawSize)
        return -1;
    switch (m_dataType) {
    case DATA_TYPE_COMPLEX: return 2 * i + 1;
    case DATA_TYPE_XCOMPLEX: return 3 * i + 2;
    default: return -1;
    }
}

int CWave::XOffset(int i) const
{
    if (i < 0 || i >= m_rawSize)
        return -1;
    switch (m_dataType) {
    case DATA_TYPE_XY: return 2 * i;
    case DATA_TYPE_XCOMPLEX: return 3 * i;
    default: return -1;
    }
}

void CWave::SetData(const double* values)
{
    if (!values)
        return;
    // The input must already be packed in the current layout and hold raw size times values per
    // point, so size and data type have to be set first.
    std::copy(values, values + size_t(m_rawSize) * ValuesPerPoint(), m_data.begin());
}

void CWave::SetData(const float*) {}

int CWave::SetX(int i, double x)
{
    int off = XOffset(i);
    if (off < 0)
        return 1;
    m_data[off] = x;
    return 0;
}

// Real and complex layouts store no x, so it is computed from the index without a range check: at
// 1000 Hz and 500 points, point 3 is 6 on a frequency axis and 0.003 on a time axis.
double CWave::GetX(int i) const
{
    if (m_dataType == DATA_TYPE_REAL || m_dataType == DATA_TYPE_COMPLEX) {
        if (m_kindX == DATA_KIND_FREQUENCY)
            return m_rawSize == 0 ? 0.0 : m_frequency / m_rawSize * i;
        return m_frequency == 0.0 ? 0.0 : i / m_frequency;
    }
    int off = XOffset(i);
    return off < 0 ? 0.0 : m_data[off];
}

int CWave::SetYReal(int i, double y)
{
    int off = RealOffset(i);
    if (off < 0)
        return 1;
    m_data[off] = y;
    return 0;
}

// A point out of range reads as 1.0, whereas GetX and GetYImaginary fall back to 0.0.
double CWave::GetYReal(int i) const
{
    int off = RealOffset(i);
    return off < 0 ? 1.0 : m_data[off];
}

int CWave::SetYImaginary(int i, double y)
{
    int off = ImaginaryOffset(i);
    if (off < 0)
        return 1;
    m_data[off] = y;
    return 0;
}

double CWave::GetYImaginary(int i) const
{
    int off = ImaginaryOffset(i);
    return off < 0 ? 0.0 : m_data[off];
}

std::complex<double> CWave::GetYComplexData(int i) const
{
    int re = RealOffset(i);
    if (re < 0)
        return {};
    return {m_data[re], GetYImaginary(i)};
}

// Only the complex layout yields a magnitude; xcomplex data is compared by its real part.
double CWave::MagnitudeOrReal(int i) const
{
    if (m_dataType == DATA_TYPE_COMPLEX)
        return std::abs(GetYComplexData(i));
    return GetYReal(i);
}

// First occurrence wins on ties; with an empty range the indices keep their values.
void CWave::FindExtremes(int first, int last, int& maxIndex, int& minIndex) const
{
    // Starting from the infinities lets any finite value win; a NaN fails both comparisons and is
    // passed over.
    double maxValue = -std::numeric_limits<double>::infinity();
    double minValue = std::numeric_limits<double>::infinity();
    for (int i = first; i <= last; ++i) {
        double v = MagnitudeOrReal(i);
        if (v > maxValue) {
            maxValue = v;
            maxIndex = i;
        }
        if (v < minValue) {
            minValue = v;
            minIndex = i;
        }
    }
}

void CWave::SetMaxMin()
{
    // A time axis scans every point, a frequency axis only the viewed ones, or all when the view
    // size is not positive. The cap below keeps the scan inside the raw points.
    int count = m_kindX == DATA_KIND_TIME ? m_rawSize : (m_viewSize > 0 ? m_viewSize : m_rawSize);
    count = std::min(count, m_rawSize);
    if (m_dataType == DATA_TYPE_REAL || m_dataType == DATA_TYPE_COMPLEX) {
        m_minX = 0.0;
        m_maxX = m_rawSize == 0 ? 0.0 : m_frequency / m_rawSize * m_viewSize;
    }
    FindExtremes(0, count - 1, m_maxYIndex, m_minYIndex);
}

void CWave::SetSpecificationMaxMin(double x1, double x2)
{
    int first = std::clamp(GetXArray(x1, 0), 0, std::max(m_rawSize - 1, 0));
    int last = std::clamp(GetXArray(x2, 0), 0, m_rawSize - 1);
    FindExtremes(first, last, m_maxYIndex2, m_minYIndex2);
    m_minX2 = GetX(first);
    m_maxX2 = GetX(last);
}

// Truncates to a point number and applies add only when x falls between points: at 1000 Hz and 500
// points, x = 5 gives 2.5, so 2 + add, while x = 4 gives exactly 2.
int CWave::GetXArray(double x, int add) const
{
    if (m_frequency == 0.0)
        return 0;
    double exact = x / m_frequency * m_rawSize;
    // Converting a double beyond int's range is undefined, so such values become 0 or the raw
    // size; NaN takes the latter.
    if (!std::isfinite(exact) || std::fabs(exact) > std::numeric_limits<int>::max())
        return exact < 0 ? 0 : m_rawSize;
    int index = int(exact);
    if (double(index) != exact)
        index += add;
    return index;
}

double CWave::GetDeltaValueX() const { return m_rawSize == 0 ? 0.0 : m_frequency / m_rawSize; }

double CWave::GetDeltaValueX2(int n) const { return n == 0 ? 0.0 : m_frequency / n; }

void CWave::CopyData(const CWave* src, int start, int count, int size, int)
{
    if (!src || count < 0 || start < 0)
        return;
    size = std::max(size, count);
    // Centres the copied points: count 6 in size 10 gives pad 2, filling targets 2 to 7.
    int pad = (size - count) / 2;
    // Points are packed by layout (per values each) at the front of an array
    // sized for the widest layout. The source point for target pad + k is
    // start + pad + k; points the source does not have stay zero rather than
    // being read past its end.
    int per = src->ValuesPerPoint();
    std::vector<double> data(size_t(size) * 3, 0.0);
    for (int k = 0; k < count; ++k) {
        int from = start + pad + k;
        if (from >= src->m_rawSize)
            break;
        std::copy_n(src->m_data.begin() + size_t(from) * per, per, data.begin() + size_t(pad + k) * per);
    }
    // Saved before the members change, and the data is built in a separate array, so a wave can be
    // copied onto itself.
    int srcRaw = src->m_rawSize;
    int srcView = src->m_viewSize;
    m_data.swap(data);
    m_rawSize = size;
    m_viewSize = count == srcRaw ? srcView : size;
    m_frequency = src->m_frequency;
    m_dataType = src->m_dataType;
    m_kindX = src->m_kindX;
    m_device = src->m_device;
    m_channel = src->m_channel;
    m_available = src->m_available;
    m_analysisChannel = src->m_analysisChannel;
    m_unit = src->m_unit;
    // Has to come last, since it reads the sizes, frequency, type and axis kind just copied.
    SetMaxMin();
}

void CWave::CopyData(const CWave* src)
{
    if (src)
        CopyData(src, 0, src->m_rawSize, src->m_rawSize);
}
