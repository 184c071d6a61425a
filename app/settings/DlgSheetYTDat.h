#pragma once
// CDlgSheetYTDat: the advanced settings of one data item of a Y-T sheet,
// run as a modal dialog. It chooses the channel the item shows (which names
// the item), the item's Y scale, decimal places, DIV value and zero
// position, repeats the sheet-wide settings of the Y-T page, and in analysis
// windows keeps up to ten saved cursor positions for the item. Every control
// writes at once, so that the window shows each change while the dialog is
// open; "OK" keeps what was done, Cancel gives the sheet and its items back
// as they were when the dialog opened.

#include "app/settings/DlgSheetPage.h"
#include "app/shell/TreeRecord.h"

#include <vector>

class CDlgSheetYTDat : public CDlgSheetPage {
public:
    static constexpr int kDialogId = 172;
    static constexpr int IDC_LIST = 1003;
    static constexpr int IDC_SAVE = 1029;
    static constexpr int IDC_DELETE = 1031;
    static constexpr int IDC_OK = 1037;
    static constexpr int IDC_CHANNEL = 1055;
    static constexpr int IDC_YMIN = 1064;
    static constexpr int IDC_YMAX = 1066;
    static constexpr int IDC_SCALE_MODE = 1068;
    static constexpr int IDC_SOURCE = 1069;
    static constexpr int IDC_DIV_VALUE = 1143;
    static constexpr int IDC_ZERO = 1165;
    static constexpr int IDC_SPIN = 1261;
    static constexpr int IDC_DISPLAY_CALC = 1322;
    static constexpr int IDC_DECIMALS = 1377;
    static constexpr int IDC_CANCEL = 1387;
    static constexpr int IDC_NAME_LABEL = 3101;
    static constexpr int IDC_CHANNEL_LABEL = 3102;
    static constexpr int IDC_SCALE_GROUP = 3103;
    static constexpr int IDC_YMAX_LABEL = 3104;
    static constexpr int IDC_YMIN_LABEL = 3105;
    static constexpr int IDC_DECIMAL_LABEL = 3106;
    static constexpr int IDC_TRANSPARENCY_LABEL = 3107;
    static constexpr int IDC_DIV_GROUP = 3108;
    static constexpr int IDC_DIV_LABEL = 3109;
    static constexpr int IDC_ZERO_LABEL = 3110;
    static constexpr int IDC_PERCENT = 3111;
    static constexpr int kMaxSaved = 10;
    static constexpr size_t kLabelBytes = 31;

    // item: a Y-T data item (its parent the sheet); a modal dialog over
    // parent whose window owner receives the requests.
    CDlgSheetYTDat(CTreeData& item, platform::MessageTarget* parent, platform::MessageTarget* owner);
    ~CDlgSheetYTDat() override;

    CTreeData& Item() const { return PageNode(); }

    void OnChannel();
    void OnDisplayCalculation();
    void OnScaleMode();
    void OnLimitTyped(int id);
    void OnSpin(int delta);
    void OnDecimals();
    void OnAllSet();
    void OnCursorDisplay();
    void OnSaveCursors();
    void OnDeleteCursors();
    void OnHeaderClick(int column);
    void OnLabelEdited(int row, const std::string& text);
    // The rows of the saved-cursor list the user selected, in order.
    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int>& rows);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void EnableGridControls() override;

private:
    void ShowLimits();
    void EnableLimits();
    void ApplyToAll();
    void OnAutoGridItem();
    void RefreshList();
    void WriteRow(int row);
    bool ReadInt(int id, int32_t& value);
    size_t EntryOffset(int i) const;
    int64_t DisplayStart() const;

    // The sheet and its items as they were when the dialog opened.
    std::vector<std::pair<CTreeData*, CTreeRecord>> m_before;
};
