#pragma once
// CAmpTW2200DispDataDlg: the page of the instrument's channel window that
// holds the channel's physical conversion (two points, or gain and
// offset), its unit from the instrument's unit lists, and its live value:
// converted as the page's unsaved settings say, with the highest and lowest
// output since "Clear". The TW2200 family resets the unit to the
// range's own whenever conversion goes off.

#include <cstdint>
#include <string>

#include "framework/dialogs/AmpDispDataDlg.h"

class CAmpTW2200General;
class CAmpSetDlgBase;

class CAmpTW2200DispDataDlg : public CAmpDispDataDlg {
public:
    // Conversion kinds of the page (2: neither chosen).
    enum : int { kTwoPoints = 0, kGainOffset = 1, kNoKind = 2 };

    explicit CAmpTW2200DispDataDlg(CAmpSetDlgBase* owner);
    ~CAmpTW2200DispDataDlg() override;

    void MakeUnitList() override;
    int SetData(const AMP_INF* rec) override;
    int GetData(AMP_INF* rec) override;
    void EnableDialog(int enable) override;
    void UpdateDlgData(int save) override;
    // A live value: the input's own value in the range's standard unit.
    void DispValue(double value) override;
    using CAmpDispDataDlg::DispValue;
    void InitDialog() override;
    void GetUnit() override;
    void SetUnit() override;
    // GetData into the channel, the unit list made again and the page
    // filled from the channel (after a change of type, range or scaling).
    virtual void Refresh();

    // Checks the two-point values against the channel's range: each out of
    // range is corrected in its field and in the channel, and the result
    // is false. refused: a field that is no number, or inputs that the
    // corrections made one (the channel's values are put back).
    bool CheckAndSetScaling(bool* refused = nullptr);
    // With conversion on: 0 when the fields of its panel can be taken, else
    // the message that says why not, with the focus on the field: a field
    // that is no number, or two points with one input (no line runs
    // through them).
    uint32_t TypedScalingRefusal();
    // The TW2200 family: with conversion off the channel's unit goes back
    // to its range's (a thermocouple keeps C, F or K) and its limits are
    // read again; then the scaling is checked.
    void ResetUnit(bool conversionOn);

    // The range the indicator draws the output on (the channel's display range).
    void SetDisplayRange(double max, double min);
    // The value shown for raw (what a live value of raw shows as output).
    double ConvertedValue(double raw) const;
    double GetLastRaw() const { return m_lastRaw; }
    int GetKind() const { return m_kind; }
    int GetPageUnitCode() const { return m_unitCode; }
    const std::string& GetShownUnit() const { return m_unitText; }

protected:
    void OnCreateControls() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnCheckUsePhysCnvChild() override;

private:
    CAmpTW2200General* Amp() const;
    bool IsVisibleNow() const;
    bool UnitFieldOpen() const;
    void ShowLiveValue();

    CAmpSetDlgBase* m_base = nullptr;
    int m_kind = kTwoPoints;
    double m_lastRaw = 0.0;
};
