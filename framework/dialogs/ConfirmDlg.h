#pragma once
// CConfirmDlg: the live value indicator of a channel's display page: a
// vertical scale over the display range with the band of the highest and
// lowest values seen and a line at the current value, red when it lies
// outside the range.

#include <string>

#include "framework/dialogs/ChildDlg.h"

class CConfirmDlg : public CChildDlg {
public:
    static constexpr int IDD = 2008;
    static constexpr int IDC_SCALE = 2009;

    explicit CConfirmDlg(platform::MessageTarget* parent = nullptr);
    ~CConfirmDlg() override;

    bool Create(platform::MessageTarget* parent);
    // These repaint when the window exists.
    void SetRange(double max, double min);
    void SetUnit(const char* unit);
    void DispVal(double value);
    // These only store.
    void SetMaxMinVal(double max, double min);
    void SetConversionOn(int on);
    void ClearMaxMinVal();
    void SetValueFormatStr(const char* format);

    double GetRangeMax() const { return m_rangeMax; }
    double GetRangeMin() const { return m_rangeMin; }
    double GetValue() const { return m_value; }
    double GetHeldMax() const { return m_heldMax; }
    double GetHeldMin() const { return m_heldMin; }
    const std::string& GetUnit() const { return m_unit; }

    void Draw(platform::DrawContext& dc, const platform::Rect& client);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    // The scale fills the window at any size it is given.
    void OnSize(int width, int height) override;

private:
    void Repaint();
    int ValueToY(double value, int top, int bottom) const;

    double m_rangeMax = 100.0;
    double m_rangeMin = -100.0;
    double m_value = 0.0;
    double m_heldMax = 0.0;
    double m_heldMin = 0.0;
    int m_conversionOn = 0;
    std::string m_unit;
    std::string m_captionUnit;
    std::string m_captionFullScale;
    std::string m_captionOutMax;
    std::string m_captionOutMin;
    std::string m_format;
};
