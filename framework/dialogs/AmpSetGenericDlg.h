#pragma once
// CAmpSetGenericDlg: the settings window of a channel of the generic
// (file-backed) device: its name, line colour, decimal places, unit, the
// gradient and offset of its conversion and its display range.

#include <memory>
#include <string>

#include "framework/dialogs/AmpSetDlg.h"

class CPhysConvABDlg;

class CAmpSetGenericDlg : public CAmpSetDlg {
public:
    static constexpr uint32_t IDD = 2321;
    static constexpr int IDC_NAME = 2000;
    static constexpr int IDC_UNIT = 2001;
    static constexpr int IDC_CHANNEL_LABEL = 2002;
    static constexpr int IDC_COLOR = 2143;
    static constexpr int IDC_APPLY = 2160;
    static constexpr int IDC_COLOR_LABEL = 2209;
    static constexpr int IDC_DECIMAL_LABEL = 2210;
    static constexpr int IDC_UNIT_LABEL = 2284;
    static constexpr int IDC_CONVERSION_GROUP = 2293;
    static constexpr int IDC_MAX = 2294;
    static constexpr int IDC_MIN = 2295;
    static constexpr int IDC_RANGE_GROUP = 2296;
    static constexpr int IDC_MAX_LABEL = 2297;
    static constexpr int IDC_MIN_LABEL = 2298;
    static constexpr int IDC_DECIMAL = 12003;

    explicit CAmpSetGenericDlg(platform::MessageTarget* parent = nullptr);
    ~CAmpSetGenericDlg() override;

    int Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
               platform::MessageTarget* messageWnd) override;
    // 1: every field is checked before any is stored; 0 (the channel
    // untouched, the focus on the field) when one is refused.
    int UpdateDlgData(int save) override;
    void EnableDialog(int enable) override;
    // Applies only what the controls give.
    void OnAmpApply() override;

    uint32_t GetColor() const { return m_color; }
    CPhysConvABDlg* GetScalingPage() const { return m_scaling.get(); }
    // The colour chooser of the line colour button.
    void OnColorButton();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnSize(int width, int height) override;
    void OnDestroyChild() override;

private:
    CColorButton m_colorButton;
    std::string m_name;
    std::string m_channelLabel;
    std::string m_unit;
    std::string m_max;
    std::string m_min;
    std::unique_ptr<CPhysConvABDlg> m_scaling;
    uint32_t m_color = 0xFFFFFF;
    int m_decimal = 0;
};
