#pragma once
// One waveform or spectrum: an array of points in one of four layouts, its
// sampling frequency, units, identity and extreme values.

#include <complex>
#include <string>
#include <vector>

enum eDataKind { DATA_KIND_TIME = 1, DATA_KIND_FREQUENCY = 2 };

enum DataType {
    DATA_TYPE_REAL = 1,        // y
    DATA_TYPE_XY = 2,          // x, y
    DATA_TYPE_COMPLEX = 3,     // re, im
    DATA_TYPE_XCOMPLEX = 4,    // x, re, im
};

class CWave {
public:
    explicit CWave(int points = 0);
    virtual ~CWave();

    virtual int GetRawDataSize() const { return m_rawSize; }
    // Only shrinks: the points beyond the new size are no longer used.
    virtual void SetRawDataSize(int size);
    virtual int GetViewDataSize() const { return m_viewSize; }
    virtual void SetComplexDataSize(int viewSize);
    virtual void SetSamplingFrequency(double frequency);
    virtual double GetSamplingFrequency() const { return m_frequency; }
    virtual void SetDataType(int type) { m_dataType = type; }
    virtual int GetDataType() const { return m_dataType; }
    virtual void SetDataKindX(int kind) { m_kindX = kind; }
    virtual int GetDataKindX() const { return m_kindX; }
    virtual void SetDeviceNumber(int device) { m_device = device; }
    virtual int GetDeviceNumber() const { return m_device; }
    virtual void SetChannelNumber(int channel) { m_channel = channel; }
    virtual int GetChannelNumber() const { return m_channel; }
    // Unit texts hold at most 9 bytes, comments 255 (as the stored form).
    virtual void SetUnit(const std::string& unit);
    virtual const std::string& GetUnit() const { return m_unit; }
    virtual const char* GetUnitX() const;
    virtual void SetComment(const std::string& comment);
    virtual const std::string& GetComment() const { return m_comment; }
    virtual void SetAvailable(int available) { m_available = available; }
    virtual int GetAvailable() const { return m_available; }
    virtual void SetAnalysisChannelNumber(int channel) { m_analysisChannel = channel; }
    virtual int GetAnalysisChannelNumber() const { return m_analysisChannel; }
    // Copies the values of every point in the current layout.
    virtual void SetData(const double* values);
    virtual void SetData(const float* values); // has no effect

    // Point setters return 0, or 1 when the index is outside the array or the
    // layout has no such part; getters give 0 outside (the real part: 1).
    virtual int SetX(int i, double x);
    virtual double GetX(int i) const;
    virtual int SetYReal(int i, double y);
    virtual double GetYReal(int i) const;
    virtual int SetYImaginary(int i, double y);
    virtual double GetYImaginary(int i) const;
    virtual std::complex<double> GetYComplexData(int i) const;

    virtual void SetMaxMin();
    virtual double GetMaxValueX() const { return m_maxX; }
    virtual double GetMinValueX() const { return m_minX; }
    virtual int GetMaxValuePointY() const { return m_maxYIndex; }
    virtual int GetMinValuePointY() const { return m_minYIndex; }
    // Replaces the array by size points (at least count): count points taken
    // from the source, centred between zero padding.
    virtual void CopyData(const CWave* src, int start, int count, int size, int unused = 0);
    virtual void CopyData(const CWave* src);
    virtual double GetDeltaValueX() const;
    virtual double GetMaxValueX2() const { return m_maxX2; }
    virtual double GetMinValueX2() const { return m_minX2; }
    virtual int GetMaxValuePointY2() const { return m_maxYIndex2; }
    virtual int GetMinValuePointY2() const { return m_minYIndex2; }
    virtual double GetDeltaValueX2(int n) const;
    virtual void SetSpecificationMaxMin(double x1, double x2);
    virtual int GetXArray(double x, int add) const;

    // Replaces the array by points zeroed points (raw and view size both
    // points) and keeps every other attribute.
    void Reset(int points);

private:
    int RealOffset(int i) const;
    int ImaginaryOffset(int i) const;
    int XOffset(int i) const;
    int ValuesPerPoint() const;
    double MagnitudeOrReal(int i) const;
    void FindExtremes(int first, int last, int& maxIndex, int& minIndex) const;

    int m_rawSize = 0;
    int m_viewSize = 0;
    int m_kindX = DATA_KIND_TIME;
    double m_frequency = 0.0;
    int m_dataType = DATA_TYPE_REAL;
    double m_maxX = 0.0;
    double m_minX = 0.0;
    int m_maxYIndex = 0;
    int m_minYIndex = 0;
    int m_device = 0;
    int m_channel = 0;
    std::string m_unit;
    std::string m_comment;
    int m_available = 0;
    int m_analysisChannel = 0;
    double m_maxX2 = 0.0;
    double m_minX2 = 0.0;
    int m_maxYIndex2 = 0;
    int m_minYIndex2 = 0;
    std::vector<double> m_data; // three doubles per point, whatever the layout
};
