#include "graph/GraphicsComponent.h"

#include <cmath>

CGraphicsComponent::~CGraphicsComponent() = default;

int CGraphicsComponent::Draw(platform::DrawContext&, const platform::Rect&) { return 0; }

void CGraphicsComponent::SetMargin(int, int, int, int) {}

void CGraphicsComponent::SetFont(const platform::Font* large, const platform::Font* middle,
                                 const platform::Font* small)
{
    m_largeFont = large;
    m_middleFont = middle;
    m_smallFont = small;
}

double CGraphicsComponent::GetConvenientSizeMax(double x)
{
    if (x == 0.0 || !std::isfinite(x))
        return 1e-6;
    const double a = std::fabs(x);
    // The power whose tenth lies just below |x|: b falls in (0.1, 1] for
    // every |x|, also below 0.1 (rounding toward zero would make 0.012 a 0.1).
    int p = int(std::floor(std::log10(a))) + 1;
    double b = a / std::pow(10.0, p);
    if (b > 1.0000001) { // log10 rounded one decade low
        ++p;
        b /= 10.0;
    }
    double factor = 1.0;
    if (b <= 0.1000001) {
        --p;
    } else if (b <= 0.2000001) {
        factor = 2.0;
        --p;
    } else if (b <= 0.5000001) {
        factor = 5.0;
        --p;
    }
    const double result = factor * std::pow(10.0, p);
    return x < 0 ? -result : result;
}
