#pragma once
// CSetEnvDrawDlg: the "Draw" page of the environment settings: the line
// thickness and the font of the scales (face, style, size).

#include <string>

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/ComboThickSel.h"

class CSetEnvDrawDlg : public CChildDlg {
public:
    static constexpr int IDD = 1420;
    static constexpr int IDC_THICKNESS = 1042;
    static constexpr int IDC_FACE = 2331;
    static constexpr int IDC_STYLE = 2332;
    static constexpr int IDC_SIZE = 2333;
    static constexpr int IDC_FACE_LIST = 2334;
    static constexpr int IDC_STYLE_LIST = 2335;
    static constexpr int IDC_SIZE_LIST = 2336;

    CSetEnvDrawDlg() = default;
    ~CSetEnvDrawDlg() override;

    // The page's part of the settings.
    int32_t thickness = 2;
    std::string face;
    std::string style;
    int32_t styleNumber = 0;
    int32_t pointSize = 8;

    // Shows the members; takes the controls back (false when the size is no number).
    void Show();
    bool Take();
    int GetThicknessCount() const;
    CComboThickSel& ThicknessList() { return m_thickness; }

    void OnFaceChosen();
    void OnStyleChosen();
    void OnSizeChosen();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    void FillStyles();
    void FillSizes();

    CComboThickSel m_thickness;
};
