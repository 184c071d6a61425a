#include "app/settings/DlgDispRoot.h"

#include "app/draw/ChannelDocument.h"
#include "app/draw/ChannelLists.h"
#include "app/draw/ChannelWalk.h"
#include "app/settings/DevRootRules.h"
#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"

#include <algorithm>

namespace {

namespace WF = WindowField;
namespace LF = LayoutEntryField;
using platform::ControlKind;
using platform::Notify;

// The thumbnail channel last chosen on a display page: the next page takes it.
struct LastThumbnail {
    bool set = false;
    int32_t device = 0;
    int32_t channel = 0;
};
LastThumbnail g_lastThumbnail;

std::string Whole(int64_t v) { return std::to_string(v); }

} // namespace

CDlgDispRoot::CDlgDispRoot(CTreeData& window, platform::MessageTarget* owner, bool pane)
    : CDlgSettingsPage(window, owner, owner, SettingsString(IDS_SET_DISPLAY_PAGE), pane)
{
    if (pane)
        Create();
}

CDlgDispRoot::~CDlgDispRoot() { DestroyWindow(); }

void CDlgDispRoot::ForgetLastThumbnail() { g_lastThumbnail = {}; }

int64_t CDlgDispRoot::ClampPoints(int64_t points)
{
    return points == 0 ? kDefaultPoints : std::clamp(points, kMinPoints, kMaxPoints);
}

void CDlgDispRoot::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    // OK and Cancel only on the modal page; both end it as a cancel, every
    // value having been stored as it was typed.
    const uint32_t modalOnly = IsChildPage() ? kHidden : 0;
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_DISPLAY_NAME), {6, 6, 314, 24}},
        {IDC_NAME, K::Edit, {}, {6, 26, 314, 48}},
        {IDC_THUMB_LABEL, K::Static, S(IDS_SET_THUMBNAIL_DATA), {6, 57, 314, 75}},
        {IDC_THUMB_DEVICE, K::DropList, {}, {6, 78, 156, 102}},
        {IDC_THUMB_CHANNEL, K::DropList, {}, {162, 78, 314, 102}},
        {IDC_TRIG_POINT, K::Button, S(IDS_SET_TRIG_POINT), {6, 110, 130, 134}},
        {IDC_DELETE, K::Button, S(IDS_SET_DISPLAY_DELETE), {162, 110, 314, 150}},
        {IDC_RANGE_GROUP, K::GroupBox, S(IDS_SET_RANGE_GROUP), {6, 158, 314, 292}},
        {IDC_START_LABEL, K::Static, S(IDS_SET_START), {14, 179, 60, 197}},
        {IDC_START, K::Edit, {}, {64, 176, 180, 198}},
        {IDC_INTERVAL, K::Static, {}, {186, 179, 306, 197}},
        {IDC_END_LABEL, K::Static, S(IDS_SET_END), {14, 207, 60, 225}},
        {IDC_END, K::Edit, {}, {64, 204, 180, 226}},
        {IDC_CURSOR_LABEL, K::Static, S(IDS_SET_D), {14, 235, 60, 253}},
        {IDC_CURSOR, K::Edit, {}, {64, 232, 180, 254}},
        {IDC_TIME_AXIS_LABEL, K::Static, S(IDS_SET_TIME_AXIS), {14, 263, 100, 281}},
        {IDC_TIME_AXIS, K::DropList, {}, {104, 260, 306, 284}},
        {IDC_POINTS_LABEL, K::Static, S(IDS_SET_VIEW_POINTS), {6, 303, 168, 321}},
        {IDC_POINTS, K::Edit, {}, {172, 300, 246, 322}},
        {IDC_SAMPLES, K::Static, S(IDS_SET_SAMPLES), {250, 303, 314, 321}},
        {IDC_OK, K::Button, S(IDS_SET_OK), {128, 332, 218, 358}, modalOnly},
        {IDC_CANCEL, K::Button, S(IDS_SET_CANCEL), {224, 332, 314, 358}, modalOnly},
    }, {320, IsChildPage() ? 330 : 364});
    On(IDC_OK, Notify::Clicked, [this] {
        OnOK();
        EndDialog(platform::IDCANCEL);
    });
    On(IDC_CANCEL, Notify::Clicked, [this] { EndDialog(platform::IDCANCEL); });
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kWindowEntry); });
    On(IDC_THUMB_DEVICE, Notify::SelChange, [this] { OnThumbDevice(); });
    On(IDC_THUMB_CHANNEL, Notify::SelChange, [this] { OnThumbChannel(); });
    On(IDC_TRIG_POINT, Notify::Clicked, [this] {
        FlipFlag(PageNode(), LF::kTriggerPoint, IDC_TRIG_POINT);
        PageNode().MarkDocumentModified();
    });
    On(IDC_DELETE, Notify::Clicked, [this] { PostRequest(ParentWnd(), kDeleteSelected, 0); });
    On(IDC_START, Notify::KillFocus, [this] { OnStart(); });
    On(IDC_END, Notify::KillFocus, [this] { OnEnd(); });
    On(IDC_CURSOR, Notify::KillFocus, [this] { OnCursor(); });
    On(IDC_POINTS, Notify::KillFocus, [this] { OnPoints(); });
    On(IDC_TIME_AXIS, Notify::SelChange, [this] {
        if (CTreeData* root = WindowRoot()) {
            root->Record().SetI32(WF::kTimeMode, std::max(GetCurSel(IDC_TIME_AXIS), 0));
            root->MarkDocumentModified();
        }
    });
}

bool CDlgDispRoot::OnInitDialog()
{
    CTreeRecord& r = Rec();
    MakeToggles({IDC_TRIG_POINT});
    SetToggle(IDC_TRIG_POINT, r.I32(LF::kTriggerPoint));
    SetText(IDC_NAME, PageNode().Name());
    if (g_lastThumbnail.set) {
        r.SetI32(LF::kThumbDevice, g_lastThumbnail.device);
        r.SetI32(LF::kThumbChannel, g_lastThumbnail.channel);
    }
    if (ChannelDocument* doc = ChannelDocumentOf(PageNode())) {
        const int d = r.I32(LF::kThumbDevice), c = r.I32(LF::kThumbChannel);
        FillChannelCombo(*doc, *this, IDC_THUMB_DEVICE, IDC_THUMB_CHANNEL, d, c, false);
    }
    FillCombo(IDC_TIME_AXIS, {IDS_SET_RELATIVE, IDS_SET_DAY_AND_TIME, IDS_SET_TIME_ONLY});
    if (const CTreeData* root = WindowRoot())
        SelectClamped(IDC_TIME_AXIS, root->Record().I32(WF::kTimeMode));
    Enable(IDC_DELETE, SysData().IsDesignMode() != 0);
    // An acquisition window follows its newest samples: its range is not typed.
    if (!IsAnalysis())
        for (int id : {IDC_START, IDC_START_LABEL, IDC_END, IDC_END_LABEL, IDC_CURSOR, IDC_CURSOR_LABEL, IDC_TRIG_POINT})
            Enable(id, false);
    Refresh();
    return true;
}

void CDlgDispRoot::OnOK()
{
    // Every edit is read before any is shown again: a refresh would put
    // the stored values over texts not yet read.
    if (IsAnalysis()) {
        OnStart(false);
        OnEnd(false);
        OnCursor(false);
    }
    OnPoints(false);
    Refresh();
    WriteName(IDC_NAME, TreeKind::kWindowEntry);
}

CTreeData* CDlgDispRoot::WindowRoot() const
{
    for (CTreeData* n = PageNode().Parent(); n; n = n->Parent())
        if (n->Kind() == TreeKind::kWindowRoot)
            return n;
    return nullptr;
}

void CDlgDispRoot::Refresh()
{
    CTreeData* root = WindowRoot();
    if (!root)
        return;
    CTreeRecord& w = root->Record();
    // The interval beside the range, in the unit the recording is set in.
    for (CTreeData* top = root; top; top = top->Parent())
        if (!top->Parent())
            if (CTreeData* devRoot = top->FindNthChildOfKind(TreeKind::kDeviceRoot, 0)) {
                const CTreeRecord& d = devRoot->Record();
                const int32_t unit = d.I32(DevRootField::kIntervalUnit);
                const uint32_t text = unit == 0 ? IDS_SET_X_MS : unit == 1 ? IDS_SET_X_S : IDS_SET_X_US;
                SetText(IDC_INTERVAL, SettingsFormat(text, {int64_t(d.U32(DevRootField::kInterval))}));
            }
    const int64_t points = ClampPoints(w.I64(WF::kDisplayCount));
    w.SetI64(WF::kDisplayCount, points);
    SetText(IDC_POINTS, Whole(points));
    m_shown[0] = w.I64(WF::kDisplayStart);
    m_shown[1] = w.I64(WF::kDisplayEnd);
    m_shown[2] = w.I64(WF::kDisplayCurrent);
    if (IsAnalysis()) {
        SetText(IDC_START, Whole(m_shown[0]));
        SetText(IDC_END, Whole(m_shown[1]));
        SetText(IDC_CURSOR, Whole(m_shown[2]));
    }
}

void CDlgDispRoot::RefreshOnTimer()
{
    const CTreeData* root = WindowRoot();
    if (!IsCreated() || !root || !IsAnalysis())
        return;
    const CTreeRecord& w = root->Record();
    if (w.I64(WF::kDisplayStart) != m_shown[0] || w.I64(WF::kDisplayEnd) != m_shown[1] ||
        w.I64(WF::kDisplayCurrent) != m_shown[2])
        Refresh();
}

bool CDlgDispRoot::ReadWhole(int id, int64_t& value)
{
    double v = 0;
    if (!ReadNumber(id, v, Whole(value), 20))
        return false;
    // Beyond what a sample number can be the value is held at the limit.
    value = v <= -9.2e18 ? INT64_MIN : v >= 9.2e18 ? INT64_MAX : int64_t(v);
    return true;
}

void CDlgDispRoot::OnStart(bool refresh)
{
    CTreeData* root = WindowRoot();
    if (!IsCreated() || !root || !IsAnalysis())
        return;
    CTreeRecord& w = root->Record();
    int64_t start = w.I64(WF::kDisplayStart);
    if (!ReadWhole(IDC_START, start))
        return;
    const int64_t end = w.I64(WF::kDisplayEnd), n = std::max<int64_t>(w.I64(WF::kDataLength), 1);
    start = std::max<int64_t>(start, 0);
    if (end - start <= 0)
        start = end - 1;
    if (end - start >= n)
        start = end - n + 1;
    start = std::max<int64_t>(start, 0);
    if (start != w.I64(WF::kDisplayStart)) {
        w.SetI64(WF::kDisplayStart, start);
        root->MarkDocumentModified();
    }
    if (refresh)
        Refresh();
}

void CDlgDispRoot::OnEnd(bool refresh)
{
    CTreeData* root = WindowRoot();
    if (!IsCreated() || !root || !IsAnalysis())
        return;
    CTreeRecord& w = root->Record();
    int64_t end = w.I64(WF::kDisplayEnd);
    if (!ReadWhole(IDC_END, end))
        return;
    const int64_t start = w.I64(WF::kDisplayStart), n = std::max<int64_t>(w.I64(WF::kDataLength), 1);
    end = std::min(end, n - 1);
    if (end - start <= 0)
        end = start + 1;
    if (end - start >= n)
        end = start + n - 1;
    end = std::min(end, n - 1);
    if (end != w.I64(WF::kDisplayEnd)) {
        w.SetI64(WF::kDisplayEnd, end);
        root->MarkDocumentModified();
    }
    if (refresh)
        Refresh();
}

void CDlgDispRoot::OnCursor(bool refresh)
{
    CTreeData* root = WindowRoot();
    if (!IsCreated() || !root || !IsAnalysis())
        return;
    CTreeRecord& w = root->Record();
    int64_t cursor = w.I64(WF::kDisplayCurrent);
    if (!ReadWhole(IDC_CURSOR, cursor))
        return;
    const int64_t n = std::max<int64_t>(w.I64(WF::kDataLength), 1);
    cursor = std::clamp<int64_t>(cursor, 0, n - 1);
    if (cursor != w.I64(WF::kDisplayCurrent)) {
        w.SetI64(WF::kDisplayCurrent, cursor);
        root->MarkDocumentModified();
    }
    if (refresh)
        Refresh();
}

void CDlgDispRoot::OnPoints(bool refresh)
{
    CTreeData* root = WindowRoot();
    if (!IsCreated() || !root)
        return;
    CTreeRecord& w = root->Record();
    int64_t points = w.I64(WF::kDisplayCount);
    if (!ReadWhole(IDC_POINTS, points))
        return;
    points = std::clamp(points, kMinPoints, kMaxPoints);
    if (points != w.I64(WF::kDisplayCount)) {
        w.SetI64(WF::kDisplayCount, points);
        // The views draw the new count; the project keeps it when saved.
        root->MarkDocumentModified();
    }
    if (refresh)
        Refresh();
}

void CDlgDispRoot::OnThumbDevice()
{
    CTreeRecord& r = Rec();
    r.SetI32(LF::kThumbDevice, std::max(GetCurSel(IDC_THUMB_DEVICE), 0));
    if (ChannelDocument* doc = ChannelDocumentOf(PageNode())) {
        const int d = r.I32(LF::kThumbDevice), c = r.I32(LF::kThumbChannel);
        FillChannelCombo(*doc, *this, IDC_THUMB_DEVICE, IDC_THUMB_CHANNEL, d, c, false);
    }
    PageNode().MarkDocumentModified();
}

void CDlgDispRoot::OnThumbChannel()
{
    const int row = GetCurSel(IDC_THUMB_CHANNEL);
    ChannelDocument* doc = ChannelDocumentOf(PageNode());
    if (row < 0 || !doc)
        return;
    CTreeRecord& r = Rec();
    const int32_t d = r.I32(LF::kThumbDevice);
    r.SetI32(LF::kThumbChannel, ChannelFromListPosition(row, d, *doc));
    g_lastThumbnail = {true, d, r.I32(LF::kThumbChannel)};
    PageNode().MarkDocumentModified();
}
