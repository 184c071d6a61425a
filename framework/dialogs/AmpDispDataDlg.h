#pragma once
// CAmpDispDataDlg: the page of a channel settings window that edits how the
// channel's values are displayed (unit, physical conversion two-point or as
// gradient and offset) and shows its live value, raw and converted, with the
// highest and lowest seen since "Clear", also on a small indicator. Values
// may arrive from any thread: they are shown by a message to the page.

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/dialogs/ChildDlg.h"

class CAmp;
class CAmpSetDlg;
class CConfirmDlg;
class CPhysConvABDlg;
class CPhysConvInOutDlg;
struct AMP_INF;

class CAmpDispDataDlg : public CChildDlg {
public:
    static constexpr int IDD = 2013;
    static constexpr int IDC_INDICATOR_PLACE = 2047;
    static constexpr int IDC_UNIT_LABEL = 2048;
    static constexpr int IDC_UNIT = 2059;
    static constexpr int IDC_USE_CONVERSION = 2064;
    static constexpr int IDC_CONVERSION_FRAME = 2065;
    static constexpr int IDC_HELD_MAX = 2066;
    static constexpr int IDC_HELD_MIN = 2067;
    static constexpr int IDC_HELD_MAX_UNIT = 2068;
    static constexpr int IDC_HELD_MIN_UNIT = 2069;
    static constexpr int IDC_INPUT_VALUE = 2070;
    static constexpr int IDC_OUTPUT_VALUE = 2071;
    static constexpr int IDC_INPUT_UNIT = 2072;
    static constexpr int IDC_OUTPUT_UNIT = 2073;
    static constexpr int IDC_STATUS = 2273;
    static constexpr int IDC_STATUS_LABEL = 2282;
    static constexpr int IDC_CONVERSION_TYPE = 2283;
    static constexpr int IDC_UNIT_CAPTION = 2284;
    static constexpr int IDC_CLEAR = 2186;
    static constexpr uintptr_t kValueTimer = 11;
    static constexpr int kUnitCodes[12] = {0, 9, 10, 11, 4, 2, 5, 12, 0x2000D, 0x2000E, 0x2000F, 13};

    explicit CAmpDispDataDlg(CAmpSetDlg* owner = nullptr);
    ~CAmpDispDataDlg() override;

    // Makes the page a child of its owner (the channel settings window).
    virtual bool Create(CAmpSetDlg* owner);
    virtual void MakeUnitList();
    // Takes the display fields of rec; refreshes the page when it is up.
    virtual int SetData(const AMP_INF* rec);
    // Takes the page (when it is up) and writes the display fields into rec.
    virtual int GetData(AMP_INF* rec);
    virtual void InitDialog();
    virtual void EnableDialog(int enable);
    // Non-zero: the controls to the members; 0: the members to the controls.
    virtual void UpdateDlgData(int save);
    virtual void SetValueFormatStr(const char* format);
    // A live value; any thread.
    virtual void DispValue(const char* text);
    virtual void DispValue(double value);
    // Starts or stops the page's own value requests (every 500 ms).
    virtual void UpdateValueEnable(int on);
    virtual void SetDefaultUnit(const char* unit);
    virtual void GetUnit();
    virtual void SetUnit();
    // What a derived page does after the conversion box changed.
    virtual void OnCheckUsePhysCnvChild() {}

    // The page's events as the controls deliver them (also for tests).
    void OnHoldClear() { m_clearRequest = 1; }
    void OnCheckUsePhysCnv();
    void OnSelchangeConversionType();

    int GetUnitCode() const { return m_unitCode; }
    const std::string& GetUnitText() const { return m_unitText; }
    int IsConversionOn() const { return m_conversionOn; }
    int GetConversionType() const { return m_conversionType; }
    double GetShownValue() const { return m_shownValue; }
    double GetHeldMax() const { return m_heldMax; }
    double GetHeldMin() const { return m_heldMin; }
    CConfirmDlg* GetIndicator() const { return m_indicator; }
    CPhysConvInOutDlg* GetInOutPage() const { return m_inOut; }
    CPhysConvABDlg* GetABPage() const { return m_ab; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnTimer(uintptr_t id) override;
    void OnDestroyChild() override;
    CAmp* Channel() const;
    std::string StandardUnitText() const;
    void ShowValue();
    // The held maximum and minimum widened by value (after "Clear" both
    // become it), their read-outs rewritten when they change.
    void HoldValue(double value);
    // The units beside the fields: the input value in the input's own
    // (standard) unit, the unit, output and held values in the unit shown.
    void WriteUnitLabels();

    CAmpSetDlg* m_owner = nullptr;
    int m_initialized = 0;
    CConfirmDlg* m_indicator = nullptr;
    CPhysConvInOutDlg* m_inOut = nullptr;
    CPhysConvABDlg* m_ab = nullptr;
    int32_t m_unitCode = 0;
    std::string m_unitText;        // shown
    std::string m_defaultUnitText; // the channel's standard unit
    std::string m_userUnitText;
    std::string m_format;
    int m_conversionOn = 0;
    int m_conversionType = 0; // 0 two points, 1 gradient and offset
    std::atomic<double> m_rawValue{0.0};
    double m_shownValue = 0.0;
    double m_inMax = 0.0, m_inMin = 0.0, m_outMax = 0.0, m_outMin = 0.0;
    double m_a = 1.0;
    double m_b = 0.0;
    double m_dispMax = 0.0;
    double m_dispMin = 0.0;
    double m_heldMax = 0.0;
    double m_heldMin = 0.0;
    int m_clearRequest = 1;
    uintptr_t m_timer = 0;
    uint32_t m_timerPeriod = 500;
};
