#pragma once
// CDialog_CC_Calc: the interval-statistics window of a Y-T sheet. For every
// shown channel of its sheet it lists the values at the two cursors and the
// statistics over the interval between them, as the statistics selected by
// its check boxes, and saves the table as CSV. It computes nothing itself:
// the analysis view and the zoom window ask it, while they draw the sheet,
// which statistics are wanted and whether a calculation was asked for, and
// hand each channel's row back. The program keeps one such window, made on
// first use and hidden (never destroyed) when the user closes it.

#include "app/shell/GlblSysData.h"
#include "platform/ui/Dialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTreeData;

class CDialog_CC_Calc : public platform::Dialog, public IntervalStatDialog {
public:
    static constexpr int IDD = 262;
    static constexpr int IDC_CLOSE = 1217;
    static constexpr int IDC_EXECUTE = 1223;
    static constexpr int IDC_CSV_SAVE = 1233;
    static constexpr int IDC_FIRST_CHECK = 1304; // bit b: IDC_FIRST_CHECK + b
    static constexpr int IDC_LIST = 1319;
    static constexpr int IDC_C1 = 1320;
    static constexpr int IDC_C2 = 1321;
    static constexpr int IDC_C1_LABEL = 3320;
    static constexpr int IDC_C2_LABEL = 3321;
    static constexpr int kStatistics = 15;
    // The selection word: the first word of the kind data of the sheet's
    // parent (the sheet group), so that every sheet of a window shares it.
    static constexpr size_t kSelectionOffset = 256;
    // Bytes of a default file name taken from each cursor text.
    static constexpr size_t kNamePartBytes = 63;

    CDialog_CC_Calc();
    ~CDialog_CC_Calc() override;

    // ---- as the program's settings object drives it -------------------------------
    void SetTarget(CTreeData* node) override;
    CTreeData* GetTarget() const override { return m_target; }
    int GetShowState() const override { return m_show; }
    uint32_t SyncCursorRange() override;
    void UpdateCalcButton() override;
    int GetCalcState() const override { return m_state; }
    void SetCalcState(int state) override { m_state = state; }
    void SetResultRow(int row, const std::string* cursorTexts2, const std::string* texts16) override;

    // ---- what the user does ----------------------------------------------------------
    void OnCheck(int bit);
    void OnExecute();
    // The save dialog, then the file; false when nothing was written.
    bool OnCsvSave();
    void OnClose();

    // The selection word of the target (0 without one).
    uint32_t Selection() const;
    // The table as shown: column titles, then the rows' texts.
    std::vector<std::string> ColumnTitles() const;
    std::vector<std::vector<std::string>> Rows() const;
    // The file the table is offered to be saved as: "<sheet>_<C1>-<C2>.csv",
    // the cursor texts without the characters a file name should not hold.
    std::string DefaultCsvName() const;
    // The table as a CSV text with separator sep: the sheet and the cursor
    // texts, the titles, then the rows.
    std::string CsvText(char sep) const;
    // Writes the table to path through a temporary file beside it;
    // false with the reason in error.
    bool WriteCsv(const std::string& path, std::string* error) const;

    // The text of a cursor label with '/', ':', '-', '.' and blanks taken
    // out, at most kNamePartBytes bytes (never half a character).
    static std::string NamePart(const std::string& text);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}

private:
    void SetSelection(uint32_t word);
    // Cursor C1 (0) or C2 (1) of the target, a sample number.
    int64_t SheetCursor(int i) const;
    std::vector<CTreeData*> ShownChannels() const;
    void ShowSelection();
    void RebuildColumns();
    void RebuildRows();
    void ShowWindow(bool on);

    CTreeData* m_target = nullptr;
    int m_show = 0;
    int m_state = 0;
    int m_rows = 0;
    std::array<int64_t, 2> m_cursors{};
    std::string m_baseTitle;
};

// The program's one window, made when the statistics are first shown.
std::unique_ptr<IntervalStatDialog> MakeIntervalStatDialog();
