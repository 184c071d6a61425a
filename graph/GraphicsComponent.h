#pragma once
// CGraphicsComponent: a part of a sheet that draws itself in a rectangle,
// with the three fonts the sheet lends it.

#include "graph/Graphics.h"

namespace platform { class DrawContext; }

class CGraphicsComponent : public CGraphics {
public:
    ~CGraphicsComponent() override;

    virtual int Draw(platform::DrawContext& dc, const platform::Rect& rc);
    virtual void SetMargin(int top, int bottom, int left, int right);
    // Not owned; each may be null (the context's current font is used).
    virtual void SetFont(const platform::Font* large, const platform::Font* middle, const platform::Font* small);

    // The round value (1, 2 or 5 times a power of ten) at or above |x|, with
    // the sign of x; 1e-6 for 0 and for values that are not numbers.
    static double GetConvenientSizeMax(double x);

protected:
    const platform::Font* m_smallFont = nullptr;
    const platform::Font* m_middleFont = nullptr;
    const platform::Font* m_largeFont = nullptr;
};
