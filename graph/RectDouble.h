#pragma once
// CRectDouble: the data range of a plot, X and Y maximum and minimum.

class CRectDouble {
public:
    CRectDouble() = default;
    CRectDouble(double maxX, double minX, double maxY, double minY)
        : m_maxX(maxX), m_minX(minX), m_maxY(maxY), m_minY(minY)
    {
    }
    virtual ~CRectDouble() = default;
    CRectDouble(const CRectDouble&) = default;
    CRectDouble& operator=(const CRectDouble&) = default;

    double m_maxX = 0.0;
    double m_minX = 0.0;
    double m_maxY = 0.0;
    double m_minY = 0.0;
};
