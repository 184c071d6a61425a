#include "app/settings/DlgSheetPage.h"

#include "app/draw/ChannelDocument.h"
#include "app/draw/ChannelLists.h"
#include "app/draw/ChannelWalk.h"
#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"

#include <QWidget>

#include <algorithm>
#include <iterator>

namespace {

namespace SF = SheetField;

// The grid spacing edits with their labels, enabled while the spacing is
// set by hand.
constexpr int kGridControls[] = {CDlgSheetPage::IDC_TIME_STEP,     CDlgSheetPage::IDC_VALUE_STEP,
                                 CDlgSheetPage::IDC_TIME_STEP_UNIT, CDlgSheetPage::IDC_VALUE_STEP_UNIT,
                                 CDlgSheetPage::IDC_T_AXIS_LABEL,  CDlgSheetPage::IDC_Y_AXIS_LABEL};

// The read-out boxes that follow the cursor display (the arrow does not).
constexpr int kCursorDependent[] = {CDlgSheetPage::IDC_READ_POSITION,   CDlgSheetPage::IDC_READ_Y_VARIABLE,
                                    CDlgSheetPage::IDC_READ_T_VARIABLE, CDlgSheetPage::IDC_READ_MINIMUM,
                                    CDlgSheetPage::IDC_READ_MAXIMUM,    CDlgSheetPage::IDC_READ_PP};

// The captions of the read-out boxes, in the order of kReadouts.
constexpr uint32_t kReadoutCaptions[] = {IDS_SET_READ_POSITION,   IDS_SET_READ_MAXIMUM,    IDS_SET_READ_MINIMUM,
                                         IDS_SET_READ_Y_VARIABLE, IDS_SET_READ_T_VARIABLE, IDS_SET_READ_PP,
                                         IDS_SET_READ_ARROW};

} // namespace

CDlgSheetPage::CDlgSheetPage(CTreeData& node, CTreeData& sheet, platform::MessageTarget* parent,
                             platform::MessageTarget* owner, std::string title, bool pane)
    : CDlgSettingsPage(node, parent, owner, std::move(title), pane), m_sheet(sheet)
{
}

void CDlgSheetPage::BindSharedControls()
{
    using platform::Notify;
    if (HasControl(IDC_TRANSPARENCY))
        On(IDC_TRANSPARENCY, Notify::SelChange, [this] {
            m_sheet.Record().SetI32(SF::kTransparency, std::max(GetCurSel(IDC_TRANSPARENCY), 0) * 10);
            m_sheet.MarkDocumentModified();
        });
    if (HasControl(IDC_GRID))
        On(IDC_GRID, Notify::Clicked, [this] {
            FlipFlag(m_sheet, SF::kGrid, IDC_GRID);
            m_sheet.MarkDocumentModified();
        });
    if (HasControl(IDC_D_CURSOR))
        On(IDC_D_CURSOR, Notify::Clicked, [this] {
            m_sheet.Record().SetI32(SF::kDCursor, GetCheck(IDC_D_CURSOR) != 0 ? 1 : 0);
            m_sheet.MarkDocumentModified();
        });
    On(IDC_AUTO_GRID, Notify::Clicked, [this] { OnAutoGrid(); });
    for (int id : {IDC_TIME_STEP, IDC_VALUE_STEP})
        On(id, Notify::KillFocus, [this, id] { OnGridStep(id); });
    if (m_hasReadouts) {
        for (const Readout& r : kReadouts)
            On(r.id, Notify::Clicked, [this, bit = r.bit] { ToggleCursorReadout(bit); });
        On(IDC_CURSOR_KIND, Notify::SelChange, [this] { OnYtCursorKind(); });
    }
    if (m_hasStatistics)
        On(IDC_STATISTICS, Notify::Clicked, [this] { OnStatistics(); });
}

// ---- shared groups of controls --------------------------------------------------------------

void CDlgSheetPage::PlaceGridGroup(int left, int top, int right, bool withToggle, bool xy)
{
    using K = platform::ControlKind;
    const auto place = [this](int id, K kind, const std::string& caption, const platform::Rect& rc) {
        AddControl(id, kind, caption);
        MoveControl(id, rc);
    };
    // With the toggle the controls stand under it; without, beside "Auto".
    const int x = withToggle ? left + 10 : left + 78;
    const int y = withToggle ? top + 52 : top + 18;
    const int bottom = withToggle ? top + 104 : top + 74;
    const int unitRight = withToggle ? x + 230 : right - 8;
    place(IDC_GRID_GROUP, K::GroupBox, SettingsString(IDS_SET_GRID_GROUP), {left, top, right, bottom});
    if (withToggle)
        place(IDC_GRID, K::Button, SettingsString(IDS_SET_DISPLAY), {left + 10, top + 18, left + 100, top + 42});
    const int autoLeft = withToggle ? left + 110 : left + 8;
    place(IDC_AUTO_GRID, K::CheckBox, SettingsString(IDS_SET_AUTO), {autoLeft, top + 20, autoLeft + 66, top + 40});
    const int editLeft = withToggle ? x + 54 : x + 52;
    const int editRight = withToggle ? x + 150 : x + 142;
    const int row = withToggle ? 26 : 28;
    place(IDC_T_AXIS_LABEL, K::Static, SettingsString(xy ? IDS_SET_X_AXIS : IDS_SET_T_AXIS), {x, y + 2, x + 48, y + 20});
    place(IDC_TIME_STEP, K::Edit, {}, {editLeft, y, editRight, y + 22});
    place(IDC_TIME_STEP_UNIT, K::Static, SettingsString(xy ? IDS_SET_X_PER_DIV : IDS_SET_MS_DIV),
          {editRight + 4, y + 2, unitRight, y + 20});
    place(IDC_Y_AXIS_LABEL, K::Static, SettingsString(IDS_SET_Y_AXIS), {x, y + row + 2, x + 48, y + row + 20});
    place(IDC_VALUE_STEP, K::Edit, {}, {editLeft, y + row, editRight, y + row + 22});
    place(IDC_VALUE_STEP_UNIT, K::Static, SettingsString(IDS_SET_PER_DIV),
          {editRight + 4, y + row + 2, unitRight, y + row + 20});
}

void CDlgSheetPage::PlaceReadouts(int left, int top, int columns, int step, int width)
{
    for (size_t i = 0; i < std::size(kReadouts); ++i) {
        const int x = left + int(i) % columns * step;
        const int y = top + int(i) / columns * 24;
        AddControl(kReadouts[i].id, platform::ControlKind::CheckBox, SettingsString(kReadoutCaptions[i]));
        MoveControl(kReadouts[i].id, {x, y, x + width, y + 20});
    }
}

void CDlgSheetPage::PlaceXyCursorGroup(int left, int top, int right)
{
    using K = platform::ControlKind;
    AddControl(IDC_CURSOR_GROUP, K::GroupBox, SettingsString(IDS_SET_CURSOR_GROUP));
    MoveControl(IDC_CURSOR_GROUP, {left, top, right, top + 54});
    AddControl(IDC_CURSOR_DISPLAY, K::Button, SettingsString(IDS_SET_DISPLAY));
    MoveControl(IDC_CURSOR_DISPLAY, {left + 10, top + 18, left + 100, top + 42});
    AddControl(IDC_D_CURSOR, K::CheckBox, SettingsString(IDS_SET_D_CURSOR));
    MoveControl(IDC_D_CURSOR, {left + 106, top + 20, left + 204, top + 40});
    AddControl(IDC_CURSOR_KIND, K::DropList);
    MoveControl(IDC_CURSOR_KIND, {left + 210, top + 18, right - 10, top + 42});
}

// ---- grid ------------------------------------------------------------------------------------

void CDlgSheetPage::ShowGrid()
{
    const CTreeRecord& r = m_sheet.Record();
    SetCheck(IDC_AUTO_GRID, r.I32(SF::kGridByStep) == 0 ? 1 : 0);
    ShowNumber(IDC_TIME_STEP, r.F64(SF::kTimeStep), "%.03f");
    ShowNumber(IDC_VALUE_STEP, r.F64(SF::kValueStep), "%.03f");
    EnableGridControls();
}

void CDlgSheetPage::EnableGridControls()
{
    const bool manual = m_sheet.Record().I32(SF::kGridByStep) == 1;
    for (int id : kGridControls)
        Enable(id, manual);
}

void CDlgSheetPage::OnAutoGrid()
{
    m_sheet.Record().SetI32(SF::kGridByStep, GetCheck(IDC_AUTO_GRID) != 0 ? 0 : 1);
    EnableGridControls();
    m_sheet.MarkDocumentModified();
}

void CDlgSheetPage::OnGridStep(int id)
{
    if (!IsCreated())
        return;
    const size_t offset = id == IDC_TIME_STEP ? SF::kTimeStep : SF::kValueStep;
    double value = 0;
    if (!ReadNumber(id, value, FormatNumber(m_sheet.Record().F64(offset), "%.03f")))
        return;
    if (value == m_sheet.Record().F64(offset))
        return;
    m_sheet.Record().SetF64(offset, value);
    m_sheet.MarkDocumentModified();
}

void CDlgSheetPage::ReadGridSteps()
{
    OnGridStep(IDC_TIME_STEP);
    OnGridStep(IDC_VALUE_STEP);
}

// ---- cursors of Y-T sheets ---------------------------------------------------------------------

void CDlgSheetPage::ShowReadoutMask()
{
    const uint32_t mask = m_sheet.Record().U32(SF::kReadoutMask);
    for (const Readout& r : kReadouts)
        SetCheck(r.id, (mask & r.bit) != 0 ? 1 : 0);
    SetCurSel(IDC_CURSOR_KIND, (mask & kCrossBit) != 0 ? 1 : 0);
    SelectClamped(IDC_TRANSPARENCY, m_sheet.Record().I32(SF::kTransparency) / 10);
}

void CDlgSheetPage::ToggleCursorReadout(uint32_t bit)
{
    CTreeRecord& r = m_sheet.Record();
    r.SetU32(SF::kReadoutMask, r.U32(SF::kReadoutMask) ^ bit);
    if (IsCreated())
        ShowReadoutMask();
    m_sheet.MarkDocumentModified();
}

void CDlgSheetPage::OnYtCursorKind()
{
    const bool cross = GetCurSel(IDC_CURSOR_KIND) == 1;
    // The same choice again changes nothing and reports nothing.
    if (((m_sheet.Record().U32(SF::kReadoutMask) & kCrossBit) != 0) != cross)
        ToggleCursorReadout(kCrossBit);
}

void CDlgSheetPage::EnableCursorControls(bool on, bool readoutsOnly)
{
    for (int id : kCursorDependent)
        if (HasControl(id))
            Enable(id, on);
    if (!readoutsOnly && m_hasStatistics)
        Enable(IDC_STATISTICS, on);
}

void CDlgSheetPage::CursorDisplayChanged(bool readoutsOnly)
{
    const bool on = m_sheet.Record().I32(SF::kCursorShown) != 0;
    SetToggle(IDC_CURSOR_DISPLAY, on);
    if (!on && m_hasStatistics && GetToggle(IDC_STATISTICS) != 0) {
        SetToggle(IDC_STATISTICS, 0);
        SysData().ShowIntervalStatDialog(&m_sheet, 0);
    }
    EnableCursorControls(on, readoutsOnly);
}

void CDlgSheetPage::SetUpStatistics()
{
    const bool on = m_sheet.Record().I32(SF::kCursorShown) != 0;
    if (on) {
        const int state = SysData().GetIntervalStatState(&m_sheet);
        if (state == 1) {
            SysData().ShowIntervalStatDialog(&m_sheet, 1);
            SetToggle(IDC_STATISTICS, 1);
        } else if (state == 2) {
            SetToggle(IDC_STATISTICS, 1);
        }
        if (SysData().m_nIntervalStatShow != 0)
            SetToggle(IDC_STATISTICS, 1);
    }
    EnableCursorControls(on, false);
}

void CDlgSheetPage::OnStatistics()
{
    SysData().ShowIntervalStatDialog(&m_sheet, GetToggle(IDC_STATISTICS) != 0 ? 1 : 0);
}

void CDlgSheetPage::OnTimer(uintptr_t id)
{
    if (id != kStatisticsTimer || !m_hasStatistics)
        return;
    // The user closed the statistics: the button goes up.
    if (GetToggle(IDC_STATISTICS) != 0 && SysData().GetIntervalStatState(&m_sheet) != 2)
        SetToggle(IDC_STATISTICS, 0);
}

void CDlgSheetPage::OnDestroy() { KillTimer(kStatisticsTimer); }

void CDlgSheetPage::HideCursorControls()
{
    for (int id : {IDC_TRIG_POINT, IDC_CURSOR_DISPLAY, IDC_STATISTICS, IDC_D_CURSOR, IDC_CURSOR_GROUP,
                   IDC_CURSOR_KIND})
        if (HasControl(id))
            Show(id, false);
    for (const Readout& r : kReadouts)
        if (HasControl(r.id))
            Show(r.id, false);
}

void CDlgSheetPage::ShiftUp(int from, int dy)
{
    for (int id : ControlIds()) {
        platform::Rect rc = GetControlRect(id);
        if (rc.top < from)
            continue;
        rc.top -= dy;
        rc.bottom -= dy;
        MoveControl(id, rc);
    }
    if (QWidget* w = Widget())
        w->setFixedHeight(w->height() - dy);
}

void CDlgSheetPage::ForEachItem(const std::function<void(CTreeRecord&)>& write)
{
    for (CTreeData* item : Items(m_sheet))
        write(item->Record());
}

// ---- what the window flipped -------------------------------------------------------------------

void CDlgSheetPage::OnCascadeFlipped()
{
    if (IsCreated() && HasControl(IDC_CASCADE))
        SetToggle(IDC_CASCADE, m_sheet.Record().I32(SF::kOverlay));
}

void CDlgSheetPage::OnCursorDisplayFlipped()
{
    if (IsCreated() && HasControl(IDC_CURSOR_DISPLAY))
        CursorDisplayChanged(false);
}

void CDlgSheetPage::OnReadoutFlipped(uint32_t)
{
    if (IsCreated() && m_hasReadouts)
        ShowReadoutMask();
}

void CDlgSheetPage::OnDivDisplayFlipped()
{
    if (IsCreated() && HasControl(IDC_DIV_DISPLAY))
        SetToggle(IDC_DIV_DISPLAY, m_sheet.Record().I32(SF::kDivDisplay));
}

// ---- data items' channels ----------------------------------------------------------------------

CTreeData* CDlgSheetPage::WindowRoot() const
{
    for (CTreeData* n = &PageNode(); n; n = n->Parent())
        if (n->Kind() == TreeKind::kWindowRoot)
            return n;
    return nullptr;
}

bool CDlgSheetPage::NamesFollowChannels() const
{
    const CTreeData* root = WindowRoot();
    return root && root->Record().I32(WindowField::kLabelOption) != 0;
}

void CDlgSheetPage::FillChannelLists(int sourceList, int channelList, int32_t source, int32_t channel)
{
    if (ChannelDocument* doc = ChannelDocumentOf(PageNode()))
        FillChannelCombo(*doc, *this, sourceList, channelList, source, channel, true);
}

int32_t CDlgSheetPage::CalcSource() const
{
    ChannelDocument* doc = ChannelDocumentOf(PageNode());
    return doc ? doc->GetDeviceCount() : 0;
}

bool CDlgSheetPage::HasCalcChannels() const
{
    ChannelDocument* doc = ChannelDocumentOf(PageNode());
    return doc && CalcChannelCount(*doc) > 0;
}

int32_t CDlgSheetPage::ChannelOfRow(int row, int32_t source) const
{
    ChannelDocument* doc = ChannelDocumentOf(PageNode());
    return doc && row >= 0 ? ChannelFromListPosition(row, source, *doc) : 0;
}

std::string CDlgSheetPage::ChannelLabel(int channelList, int32_t source) const
{
    const std::string prefix = source == CalcSource() ? SettingsString(IDS_SET_CALCULATION) + ":"
                                                      : "No" + std::to_string(source + 1) + ":";
    const int row = GetCurSel(channelList);
    return prefix + (row >= 0 ? GetItemText(channelList, row) : std::string());
}

void CDlgSheetPage::WriteSheetLimit(int id, bool minimum)
{
    namespace CF = SheetChannelField;
    CTreeRecord& r = m_sheet.Record();
    const size_t field = minimum ? CF::kFixedLow : CF::kFixedHigh;
    double value = 0;
    if (!ReadNumber(id, value, FormatNumber(r.F64(field), "% .4f")))
        return;
    // The sheet keeps the limit too: the page shows it when it opens again.
    r.SetF64(field, value);
    const int32_t mode = r.I32(SF::kScaleMode);
    ForEachItem([=](CTreeRecord& item) {
        item.SetF64(field, value);
        item.SetI32(CF::kScaleMode, mode);
    });
    m_sheet.MarkDocumentModified();
}

void CDlgSheetPage::FillItemLists(int sourceList, int channelList)
{
    const CTreeRecord& r = PageNode().Record();
    FillChannelLists(sourceList, channelList, r.I32(SheetChannelField::kDevice), r.I32(SheetChannelField::kChannel));
}

void CDlgSheetPage::OnItemChannel(int channelList, int nameEdit)
{
    const int row = GetCurSel(channelList);
    if (row < 0)
        return;
    CTreeData& item = PageNode();
    CTreeRecord& r = item.Record();
    r.SetI32(SheetChannelField::kChannel, ChannelOfRow(row, r.I32(SheetChannelField::kDevice)));
    item.SetName(ChannelLabel(channelList, r.I32(SheetChannelField::kDevice)));
    item.FixNameDbcsTail();
    SetText(nameEdit, item.Name());
    item.MarkDocumentModified();
}

void CDlgSheetPage::OnItemSource(int sourceList, int channelList, int nameEdit)
{
    CTreeData& item = PageNode();
    item.Record().SetI32(SheetChannelField::kDevice, std::max(GetCurSel(sourceList), 0));
    FillItemLists(sourceList, channelList);
    item.SetName(ChannelLabel(channelList, item.Record().I32(SheetChannelField::kDevice)));
    item.FixNameDbcsTail();
    SetText(nameEdit, item.Name());
    item.MarkDocumentModified();
}

void CDlgSheetPage::OnItemDisplayCalc(int checkId, int sourceList, int channelList, int nameEdit)
{
    // The calculation channels stand after the document's devices: the box
    // names them whatever the number of devices.
    PageNode().Record().SetI32(SheetChannelField::kDevice, GetCheck(checkId) != 0 ? CalcSource() : 0);
    FillItemLists(sourceList, channelList);
    if (GetCount(channelList) > 0)
        SetCurSel(channelList, 0);
    OnItemChannel(channelList, nameEdit);
    PageNode().MarkDocumentModified();
}

void CDlgSheetPage::ShowItemDisplayCalc(int checkId)
{
    const bool calc = PageNode().Record().I32(SheetChannelField::kDevice) == CalcSource();
    Enable(checkId, HasCalcChannels() || calc);
    SetCheck(checkId, calc ? 1 : 0);
}

void CDlgSheetPage::Snapshot()
{
    m_before.Clear();
    m_before.Keep(m_sheet);
    for (CTreeData* item : Items(m_sheet))
        m_before.Keep(*item);
}

bool CDlgSheetPage::Restore()
{
    const bool changed = m_before.GiveBack();
    if (changed)
        m_sheet.MarkDocumentModified();
    return changed;
}

void CDlgSheetPage::PresetFromRange(CTreeRecord& r, bool xAxis)
{
    namespace CF = SheetChannelField;
    const size_t high = xAxis ? CF::kXFixedHigh : CF::kFixedHigh;
    const size_t low = xAxis ? CF::kXFixedLow : CF::kFixedLow;
    if (r.F64(high) != 0.0 || r.F64(low) != 0.0)
        return;
    r.SetF64(high, r.F64(xAxis ? CF::kXRangeHigh : CF::kRangeHigh));
    r.SetF64(low, r.F64(xAxis ? CF::kXRangeLow : CF::kRangeLow));
}

void CDlgSheetPage::OnXyCursorKind()
{
    m_sheet.Record().SetU32(SF::kReadoutMask, GetCurSel(IDC_CURSOR_KIND) == 1 ? kCrossBit : 0);
    m_sheet.MarkDocumentModified();
}
