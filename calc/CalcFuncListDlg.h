#pragma once
// CCalcFuncListDlg: the registered expressions ("Calculation List"), from
// which the calculation settings dialog adds a formula channel. A row can
// be removed (button or Delete key); the file is rewritten on Select.

#include <optional>
#include <string>

#include "calc/CalcFuncList.h"
#include "framework/dialogs/ChildDlg.h"

class CCalcFuncListDlg : public CChildDlg {
public:
    static constexpr int IDD = 3618;
    static constexpr int IDC_LIST = 3619;
    static constexpr int IDC_REMOVE = 3621;
    static constexpr int IDC_SELECT = 1; // IDOK

    explicit CCalcFuncListDlg(std::string iniPath);
    ~CCalcFuncListDlg() override;

    // The record of the row chosen when the dialog ended with Select.
    std::optional<CALC_INF> Selected() const;
    // Removes the selected row and its record.
    void RemoveSelected();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillList();

    CCalcFuncList m_list;
    std::vector<int> m_rows; // the entry of each row
    int m_selected = -1;
    bool m_changed = false;
};
