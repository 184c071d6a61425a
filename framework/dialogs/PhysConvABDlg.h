#pragma once
// CPhysConvABDlg: the page that edits a channel's physical conversion as
// a gradient and an offset, y = A x + B.

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/Input.h"

class CPhysConvABDlg : public CChildDlg {
public:
    static constexpr int IDD = 2053;
    static constexpr int IDC_A = 2280;
    static constexpr int IDC_B = 2281;

    explicit CPhysConvABDlg(platform::MessageTarget* parent = nullptr);
    ~CPhysConvABDlg() override;

    bool Create(platform::MessageTarget* parent);
    // Stores and shows A and B.
    void SetData(double a, double b);
    // Reads the edits first: 0 (values untouched, the focus on the field)
    // when one is not a number.
    int GetData(double& a, double& b);
    void EnableCtrl(int enable);
    // Non-zero: the edits to A and B (0 when one is refused); 0: A and B to
    // the edits. 1 without a window.
    int UpdateDlgData(int toData);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    void ShowValues();

    double m_a = 0.0;
    double m_b = 0.0;
    const char* m_formatA = "%#18.4G";
    const char* m_formatB = "%#12.4G";
    CInput m_editA;
    CInput m_editB;
};
