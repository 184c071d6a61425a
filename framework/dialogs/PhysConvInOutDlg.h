#pragma once
// CPhysConvInOutDlg: the page that edits a channel's physical conversion
// as two points: the output at the input's minimum and at its maximum.

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/Input.h"

class CPhysConvInOutDlg : public CChildDlg {
public:
    static constexpr int IDD = 2052;
    static constexpr int IDC_IN_MAX = 2060;
    static constexpr int IDC_OUT_MAX = 2061;
    static constexpr int IDC_IN_MIN = 2062;
    static constexpr int IDC_OUT_MIN = 2063;

    explicit CPhysConvInOutDlg(platform::MessageTarget* parent = nullptr);
    ~CPhysConvInOutDlg() override;

    bool Create(platform::MessageTarget* parent);
    void SetData(double inMin, double inMax, double outMin, double outMax);
    // Reads the edits first (each takes the number its text starts with).
    int GetData(double& inMin, double& inMax, double& outMin, double& outMax);
    void EnableCtrl(int enable);
    int UpdateDlgData(int toData);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    void ShowValues();

    double m_inMin = 0.0;
    double m_inMax = 0.0;
    double m_outMin = 0.0;
    double m_outMax = 0.0;
    std::string m_format;
    CInput m_edits[4];
};
