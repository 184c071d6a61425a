#pragma once
// CDlgSheetPage: what the Y-T and X-Y pages and their data items' advanced
// pages share. The sheet's settings (transparency, the toggles, grid
// spacing, cursor display and read-outs, the interval statistics) sit at the
// same offsets of the sheet's record on all four, with the same control ids;
// a data item's page writes them into its parent sheet. A change to a field
// of every data item walks the sheet's children in sibling order and is
// reported once.

#include "app/settings/DlgSettingsPage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CDlgSheetPage : public CDlgSettingsPage {
public:
    static constexpr int IDC_SHEET_DELETE = 1014;
    static constexpr int IDC_TRANSPARENCY = 1016;
    static constexpr int IDC_CURSOR_KIND = 1018;
    static constexpr int IDC_CURSOR_DISPLAY = 1025;
    static constexpr int IDC_TRIG_POINT = 1027;
    static constexpr int IDC_STATISTICS = 1034;
    static constexpr int IDC_CASCADE = 1038;
    static constexpr int IDC_DIV_DISPLAY = 1044;
    static constexpr int IDC_GRID = 1046;
    static constexpr int IDC_DATA_ADDITION = 1053;
    static constexpr int IDC_AUTO_ALLOCATION = 1057;
    static constexpr int IDC_NAME = 1074;
    static constexpr int IDC_SCALE = 1087;
    static constexpr int IDC_READ_POSITION = 1088;
    static constexpr int IDC_READ_MAXIMUM = 1089;
    static constexpr int IDC_READ_MINIMUM = 1090;
    static constexpr int IDC_READ_T_VARIABLE = 1091;
    static constexpr int IDC_READ_Y_VARIABLE = 1092;
    static constexpr int IDC_READ_PP = 1093;
    static constexpr int IDC_READ_ARROW = 1095;
    static constexpr int IDC_D_CURSOR = 1098;
    static constexpr int IDC_T_AXIS_LABEL = 1114;
    static constexpr int IDC_TIME_STEP = 1118;
    static constexpr int IDC_TIME_STEP_UNIT = 1123;
    static constexpr int IDC_Y_AXIS_LABEL = 1129;
    static constexpr int IDC_VALUE_STEP = 1135;
    static constexpr int IDC_VALUE_STEP_UNIT = 1140;
    static constexpr int IDC_CURSOR_GROUP = 1240;
    static constexpr int IDC_AUTO_GRID = 1265;
    static constexpr int IDC_GRID_GROUP = 1267;
    static constexpr int IDC_COMMON_SCALE_ITEM = 1560;
    static constexpr uintptr_t kStatisticsTimer = 1;
    static constexpr uint32_t kStatisticsMs = 500;

    // The read-out boxes with their bits, in the order the views' toolbar
    // names them.
    struct Readout {
        int id;
        uint32_t bit;
    };
    static constexpr Readout kReadouts[] = {
        {IDC_READ_POSITION, 0x1}, {IDC_READ_MAXIMUM, 0x2},    {IDC_READ_MINIMUM, 0x4}, {IDC_READ_Y_VARIABLE, 0x8},
        {IDC_READ_T_VARIABLE, 0x10}, {IDC_READ_PP, 0x20}, {IDC_READ_ARROW, 0x800}};
    static constexpr uint32_t kCrossBit = 0x1000;

    CTreeData& Sheet() const { return m_sheet; }

    // A read-out bit flipped as its box would flip it (Y-T sheets).
    void ToggleCursorReadout(uint32_t bit);

    // The window flipped a field of the sheet: the page shows it.
    void OnCascadeFlipped() override;
    void OnCursorDisplayFlipped() override;
    void OnReadoutFlipped(uint32_t bit) override;
    void OnDivDisplayFlipped() override;

protected:
    // node: the sheet itself, or a data item whose parent is sheet.
    CDlgSheetPage(CTreeData& node, CTreeData& sheet, platform::MessageTarget* parent, platform::MessageTarget* owner,
                  std::string title, bool pane);

    // The handlers of the shared controls that the page has.
    void BindSharedControls();

    // Groups of controls the pages share, placed after the page's own
    // table. The "Grid Setting" group from (left, top) to right, with its own
    // "Display" toggle first when withToggle (the data items' pages); its
    // first axis is x on X-Y pages, t otherwise.
    void PlaceGridGroup(int left, int top, int right, bool withToggle, bool xy);
    // The seven read-out boxes of a Y-T sheet, `columns` to a row, each
    // `width` wide and `step` apart.
    void PlaceReadouts(int left, int top, int columns, int step, int width);
    // The "Cursor" group of an X-Y sheet: display, D cursor and cursor kind.
    void PlaceXyCursorGroup(int left, int top, int right);

    // Grid: "Auto" shows the negation of the sheet's manual flag; the two
    // spacing edits show the sheet's values.
    void ShowGrid();
    virtual void EnableGridControls();
    void OnAutoGrid();
    void OnGridStep(int id);
    // Both spacing edits into the sheet (OK and Enter).
    void ReadGridSteps();

    // Cursors of a Y-T sheet: the read-out boxes and the kind follow the
    // mask; the display toggle and the statistics button.
    void ShowReadoutMask();
    void OnYtCursorKind();
    // The cursor display flipped (the sheet's field already holds the new
    // state): the buttons follow it.
    void CursorDisplayChanged(bool readoutsOnly);
    void EnableCursorControls(bool on, bool readoutsOnly);
    // The statistics button set up as the sheet's cursors and the dialog say.
    void SetUpStatistics();
    void OnStatistics();
    void OnTimer(uintptr_t id) override;
    void OnDestroy() override;

    // Hides the cursor controls of an acquisition window.
    void HideCursorControls();
    // Moves every control whose top lies at or below from up by dy and
    // shortens the page by dy.
    void ShiftUp(int from, int dy);

    // The sheet's scale mode into every data item (and, with limits, the
    // limits at the given offsets too); reported on the sheet.
    void ForEachItem(const std::function<void(CTreeRecord&)>& write);

    // The limit typed into edit id (the minimum or the maximum) into the
    // sheet and, with the sheet's scale mode, into every data item; a text
    // that is not a number changes nothing.
    void WriteSheetLimit(int id, bool minimum);

    // The window root (0x30000) above the page's node; null when none.
    CTreeData* WindowRoot() const;
    // The window's data item names follow their channels (the window
    // root's label option): the pages make their name edits read-only.
    bool NamesFollowChannels() const;

    // Channel choice of a data item: the document's sources in sourceList
    // and the channels of source in channelList, channel selected.
    void FillChannelLists(int sourceList, int channelList, int32_t source, int32_t channel);
    // The source number of the calculation channels (the document's device
    // count), what "Display calculation" stores when checked.
    int32_t CalcSource() const;
    bool HasCalcChannels() const;
    // The channel a row of channelList stands for, of source.
    int32_t ChannelOfRow(int row, int32_t source) const;
    // "No%d:" with source + 1, or "Calculation:", followed by the text of
    // the channel list's selected entry.
    std::string ChannelLabel(int channelList, int32_t source) const;

    // An axis of a record with scale limits (a sheet's or a data item's):
    // its preset limits take the range when both are 0.
    static void PresetFromRange(CTreeRecord& r, bool xAxis);
    // The cursor kind of an X-Y sheet: the whole read-out field is the kind.
    void OnXyCursorKind();

    // The channel of the data item the page edits: its source and channel
    // lists filled from its record; a channel row chosen, a source chosen or
    // "Display calculation" switched stores it and names the item after it
    // ("No%d:" or "Calculation:" and the channel's text), shown in nameEdit.
    void FillItemLists(int sourceList, int channelList);
    void OnItemChannel(int channelList, int nameEdit);
    void OnItemSource(int sourceList, int channelList, int nameEdit);
    void OnItemDisplayCalc(int checkId, int sourceList, int channelList, int nameEdit);
    // "Display calculation" enabled and checked as the item's source says.
    void ShowItemDisplayCalc(int checkId);

    // The records of the sheet and its items as they are now, and put back
    // (a modal page's Cancel); false when nothing had changed.
    void Snapshot();
    bool Restore();

    // The cursor controls of the template exist on this page.
    bool m_hasReadouts = false;
    bool m_hasStatistics = false;

private:
    CTreeData& m_sheet;
    RecordCopies m_before;
};
