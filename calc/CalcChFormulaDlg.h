#pragma once
// CCalcChFormulaDlg: the setting dialog of a formula channel. Besides the
// common fields it edits the formula, checked as it is stored (a fault is
// shown and kept with its code, so the channel never runs it), offers
// buttons that insert functions at the caret (val(P1,P2) with the chosen
// device and channel), and registers the channel as a reusable expression.

#include <string>

#include "calc/CalcChSetDlg.h"

class CCalcChFormulaDlg : public CCalcChSetDlg {
public:
    static constexpr int IDC_FORMULA = 3014;
    static constexpr int IDC_REGISTER = 3623;
    static constexpr int IDC_INSERT_FIRST = 3504;
    static constexpr int IDC_INSERT_LAST = 3557;
    // The longest formula kept, in bytes.
    static constexpr int kFormulaChars = 161;

    explicit CCalcChFormulaDlg(bool modal);
    ~CCalcChFormulaDlg() override;

    // The text button id inserts: P1 and P2 replaced by device and channel
    // where the button takes them; with commaMode "." becomes "," and ","
    // becomes ";". Empty for an id without a button.
    static std::string InsertionText(int id, int device, int channel, bool commaMode);
    // The caption of an insertion button.
    static std::string InsertionCaption(int id, bool commaMode);
    // Whether the framework reads numbers with ',' as the decimal mark.
    static bool CommaMode();

    // Appends the stored record to the registered expressions; the message
    // that says whether it worked is shown. 1 when registered.
    int Register();

protected:
    int AddKindControls(int top) override;
    bool OnInitDialog() override;
    void StoreKind(CALC_INF& inf) override;
    void LoadKind(const CALC_INF& inf) override;
    bool AfterStore() override;
    bool HasSource() const override { return false; }

private:
    void Insert(int id);
};
