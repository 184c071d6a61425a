#include "app/settings/DlgDispRoot.h"

#include "app/draw/ChannelDocument.h"
#include "app/draw/ChannelLabels.h"
#include "app/draw/ChannelLists.h"
#include "app/draw/ChannelWalk.h"
#include "app/settings/DevRootRules.h"
#include "app/settings/LiveShownRange.h"
#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/TreeData.h"

#include <algorithm>
#include <functional>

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

// A caption too long for one line of the page, broken at the blank nearest
// its middle.
std::string TwoLines(std::string text)
{
    const size_t middle = text.size() / 2;
    const size_t before = text.rfind(' ', middle), after = text.find(' ', middle);
    const size_t at = before == std::string::npos ? after
                      : after == std::string::npos ? before
                      : middle - before <= after - middle ? before : after;
    if (at != std::string::npos)
        text[at] = '\n';
    return text;
}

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

int64_t CDlgDispRoot::ClampStep(int64_t step, int64_t count)
{
    return std::clamp<int64_t>(step, 1, std::max<int64_t>(count / 10, 1));
}

void CDlgDispRoot::StoreWindowValue(size_t offset, int32_t value)
{
    CTreeData* root = WindowRoot();
    if (!root || root->Record().I32(offset) == value)
        return;
    root->Record().SetI32(offset, value);
    root->MarkDocumentModified();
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
        {IDC_ADD_YT, K::Button, S(IDS_SET_KIND_YT), {6, 158, 104, 182}},
        {IDC_ADD_XY, K::Button, S(IDS_SET_KIND_XY), {111, 158, 209, 182}},
        {IDC_ADD_DIGITAL, K::Button, S(IDS_SET_KIND_DIGITAL), {216, 158, 314, 182}},
        {IDC_RANGE_GROUP, K::GroupBox, S(IDS_SET_RANGE_GROUP), {6, 188, 314, 438}},
        {IDC_START_LABEL, K::Static, S(IDS_SET_START), {14, 209, 60, 227}},
        {IDC_START, K::Edit, {}, {64, 206, 180, 228}},
        {IDC_INTERVAL, K::Static, {}, {186, 209, 306, 227}},
        {IDC_END_LABEL, K::Static, S(IDS_SET_END), {14, 237, 60, 255}},
        {IDC_END, K::Edit, {}, {64, 234, 180, 256}},
        {IDC_CURSOR_LABEL, K::Static, S(IDS_SET_D), {14, 265, 60, 283}},
        {IDC_CURSOR, K::Edit, {}, {64, 262, 180, 284}},
        {IDC_AUTO_PLAY, K::GroupBox, S(IDS_SET_AUTO_PLAY), {14, 292, 306, 348}},
        {IDC_STEP_LABEL, K::Static, S(IDS_SET_STEP), {22, 317, 60, 335}},
        {IDC_STEP, K::Edit, {}, {64, 314, 180, 336}},
        {IDC_REPEAT, K::CheckBox, S(IDS_SET_REPEAT), {190, 316, 300, 336}},
        {IDC_THUMB_INDEX_LABEL, K::Static, S(IDS_SET_THUMBNAIL_INDEX), {14, 361, 100, 379}},
        {IDC_THUMB_INDEX, K::DropList, {}, {104, 358, 306, 382}},
        {IDC_TIME_AXIS_LABEL, K::Static, S(IDS_SET_TIME_AXIS), {14, 397, 100, 415}},
        {IDC_TIME_AXIS, K::DropList, {}, {104, 394, 306, 418}},
        {IDC_POINTS_LABEL, K::Static, S(IDS_SET_VIEW_POINTS), {6, 449, 168, 467}},
        {IDC_POINTS_XY_LABEL, K::Static, S(IDS_SET_VIEW_POINTS_XY), {6, 449, 168, 467}},
        {IDC_POINTS, K::Edit, {}, {172, 446, 246, 468}},
        {IDC_SAMPLES, K::Static, S(IDS_SET_SAMPLES), {250, 449, 314, 467}},
        {IDC_SYNC_NAMES, K::CheckBox, TwoLines(S(IDS_SET_SYNC_NAMES)), {6, 476, 314, 514}},
        {IDC_OK, K::Button, S(IDS_SET_OK), {128, 524, 218, 550}, modalOnly},
        {IDC_CANCEL, K::Button, S(IDS_SET_CANCEL), {224, 524, 314, 550}, modalOnly},
    }, {320, IsChildPage() ? 522 : 556});
    On(IDC_OK, Notify::Clicked, [this] {
        OnOK();
        EndDialog(platform::IDCANCEL);
    });
    On(IDC_CANCEL, Notify::Clicked, [this] { OnCancel(); });
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kWindowEntry, kDisplayNameBytes); });
    On(IDC_THUMB_DEVICE, Notify::SelChange, [this] { OnThumbDevice(); });
    On(IDC_THUMB_CHANNEL, Notify::SelChange, [this] { OnThumbChannel(); });
    On(IDC_TRIG_POINT, Notify::Clicked, [this] {
        FlipFlag(PageNode(), LF::kTriggerPoint, IDC_TRIG_POINT);
        PageNode().MarkDocumentModified();
    });
    On(IDC_DELETE, Notify::Clicked, [this] { PostRequest(ParentWnd(), kDeleteSelected, 0); });
    // Each adds a sheet of its kind to this display's sheet group.
    On(IDC_ADD_YT, Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, TreeKind::kYtSheet); });
    On(IDC_ADD_XY, Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, TreeKind::kXySheet); });
    On(IDC_ADD_DIGITAL, Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, TreeKind::kDigitalSheet); });
    On(IDC_START, Notify::KillFocus, [this] { OnStart(); });
    On(IDC_END, Notify::KillFocus, [this] { OnEnd(); });
    On(IDC_CURSOR, Notify::KillFocus, [this] { OnCursor(); });
    On(IDC_STEP, Notify::KillFocus, [this] { OnStep(); });
    On(IDC_POINTS, Notify::KillFocus, [this] { OnPoints(); });
    On(IDC_REPEAT, Notify::Clicked, [this] { StoreWindowValue(WF::kAutoRepeat, GetCheck(IDC_REPEAT) != 0 ? 1 : 0); });
    On(IDC_THUMB_INDEX, Notify::SelChange,
       [this] { StoreWindowValue(WF::kThumbIndex, std::max(GetCurSel(IDC_THUMB_INDEX), 0)); });
    On(IDC_TIME_AXIS, Notify::SelChange,
       [this] { StoreWindowValue(WF::kTimeMode, std::max(GetCurSel(IDC_TIME_AXIS), 0)); });
    On(IDC_SYNC_NAMES, Notify::Clicked, [this] { OnSyncNames(); });
}

bool CDlgDispRoot::OnInitDialog()
{
    // The modal page gives back what it was opened on when cancelled, its
    // own corrections on opening included.
    if (!IsChildPage()) {
        for (CTreeData* n : {&PageNode(), WindowRoot()})
            if (n)
                m_before.Keep(*n);
        if (const LiveShownRange* live = LiveShownRangeOf(PageNode()))
            m_shownFirstBefore = live->ShownFirst();
    }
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
    FillCombo(IDC_THUMB_INDEX, {IDS_SET_PEAK, IDS_SET_PIXEL_SKIPPING});
    FillCombo(IDC_TIME_AXIS, {IDS_SET_RELATIVE, IDS_SET_DAY_AND_TIME, IDS_SET_TIME_ONLY});
    if (const CTreeData* root = WindowRoot()) {
        const CTreeRecord& w = root->Record();
        SelectClamped(IDC_THUMB_INDEX, w.I32(WF::kThumbIndex));
        SelectClamped(IDC_TIME_AXIS, w.I32(WF::kTimeMode));
        SetCheck(IDC_REPEAT, w.I32(WF::kAutoRepeat) != 0 ? 1 : 0);
        SetCheck(IDC_SYNC_NAMES, w.I32(WF::kLabelOption) != 0 ? 1 : 0);
    }
    Enable(IDC_DELETE, SysData().IsDesignMode() != 0);
    // The points typed count across a Y-T sheet of an acquisition window and
    // across an X-Y sheet of an analysis window (its Y-T sheets show the range).
    Show(IsAnalysis() ? IDC_POINTS_LABEL : IDC_POINTS_XY_LABEL, false);
    if (!IsAnalysis()) {
        // An acquisition window has no data cursor: the auto-run and the
        // thumbnail's drawing belong to analysis windows.
        for (int id : {IDC_CURSOR, IDC_CURSOR_LABEL, IDC_TRIG_POINT, IDC_AUTO_PLAY, IDC_STEP, IDC_STEP_LABEL,
                       IDC_REPEAT, IDC_THUMB_INDEX, IDC_THUMB_INDEX_LABEL})
            Enable(id, false);
        // Its shown range is moved, and its thumbnail channel chosen, only
        // with the many-channel interface.
        const CPlatformApp* app = GetPlatformApp();
        if (!app || app->GetConnectMode() != 1 || !LiveShownRangeOf(PageNode()))
            for (int id : {IDC_THUMB_LABEL, IDC_THUMB_DEVICE, IDC_THUMB_CHANNEL, IDC_START, IDC_START_LABEL, IDC_END,
                           IDC_END_LABEL})
                Enable(id, false);
    }
    Refresh();
    return true;
}

void CDlgDispRoot::OnCancel()
{
    if (IsChildPage())
        return;
    // The click on Cancel has taken the focus, and the edit that lost it has
    // stored what was typed: that, too, goes back.
    if (LiveShownRange* live = LiveShownRangeOf(PageNode()))
        live->SetShownFirst(m_shownFirstBefore);
    if (m_before.GiveBack())
        PageNode().MarkDocumentModified();
    EndDialog(platform::IDCANCEL);
}

void CDlgDispRoot::OnOK()
{
    // Every edit is read before any is shown again: a refresh would put
    // the stored values over texts not yet read. The points come first: in
    // an acquisition window a moved start or end sets them anew.
    OnPoints(false);
    OnStart(false);
    OnEnd(false);
    if (IsAnalysis()) {
        OnCursor(false);
        OnStep(false);
    }
    Refresh();
    WriteName(IDC_NAME, TreeKind::kWindowEntry, kDisplayNameBytes);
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
    // The interval beside the range, in its own unit: a recording's own
    // interval, else the one the window's devices are set to record at.
    int64_t interval = 0;
    int unit = 0;
    const ChannelDocument* doc = ChannelDocumentOf(*root);
    bool known = doc && doc->GetSampleInterval(interval, unit);
    for (CTreeData* top = root; top && !known; top = top->Parent())
        if (!top->Parent())
            if (CTreeData* devRoot = top->FindNthChildOfKind(TreeKind::kDeviceRoot, 0)) {
                const CTreeRecord& d = devRoot->Record();
                unit = d.I32(DevRootField::kIntervalUnit);
                interval = int64_t(d.U32(DevRootField::kInterval));
                known = true;
            }
    if (known)
        SetText(IDC_INTERVAL, SettingsFormat(unit == 0 ? IDS_SET_X_MS : unit == 1 ? IDS_SET_X_S : IDS_SET_X_US,
                                             {interval}));
    const int64_t points = ClampPoints(w.I64(WF::kDisplayCount));
    w.SetI64(WF::kDisplayCount, points);
    SetText(IDC_POINTS, Whole(points));
    m_shown[0] = w.I64(WF::kDisplayStart);
    m_shown[1] = w.I64(WF::kDisplayEnd);
    m_shown[2] = w.I64(WF::kDisplayCurrent);
    m_shown[3] = w.I64(WF::kAutoStep);
    if (IsAnalysis()) {
        SetText(IDC_START, Whole(m_shown[0]));
        SetText(IDC_END, Whole(m_shown[1]));
        SetText(IDC_CURSOR, Whole(m_shown[2]));
        SetText(IDC_STEP, Whole(m_shown[3]));
    } else {
        ShowLiveRange(false);
    }
}

bool CDlgDispRoot::LiveRange(int64_t& start, int64_t& end, int64_t& heldFirst, int64_t& held) const
{
    const LiveShownRange* live = LiveShownRangeOf(PageNode());
    const CTreeData* root = WindowRoot();
    if (!live || !root || !live->HeldSamples(heldFirst, held))
        return false;
    int64_t index = 0, count = 0;
    LiveShownRange::Place(heldFirst, held, ClampPoints(root->Record().I64(WF::kDisplayCount)), live->ShownFirst(),
                          index, count);
    start = heldFirst + index;
    end = start + std::max<int64_t>(count, 1) - 1;
    return true;
}

void CDlgDispRoot::ShowLiveRange(bool keepFocused)
{
    int64_t range[2] = {0, 0}, b = 0, h = 0;
    const bool held = LiveRange(range[0], range[1], b, h);
    // What the user is typing stays as it is.
    const int focused = keepFocused ? GetFocusId() : 0;
    for (int i = 0; i < 2; ++i) {
        const int id = i == 0 ? IDC_START : IDC_END;
        if (id == focused)
            continue;
        m_shown[i] = range[i];
        SetText(id, held ? Whole(range[i]) : std::string());
    }
}

void CDlgDispRoot::RefreshOnTimer()
{
    const CTreeData* root = WindowRoot();
    if (!IsCreated() || !root)
        return;
    if (!IsAnalysis()) {
        // The range of a window following its newest samples moves on every tick.
        int64_t start = 0, end = 0, b = 0, h = 0;
        if (LiveRange(start, end, b, h) && (start != m_shown[0] || end != m_shown[1]))
            ShowLiveRange(true);
        return;
    }
    const CTreeRecord& w = root->Record();
    if (w.I64(WF::kDisplayStart) != m_shown[0] || w.I64(WF::kDisplayEnd) != m_shown[1] ||
        w.I64(WF::kDisplayCurrent) != m_shown[2] || w.I64(WF::kAutoStep) != m_shown[3])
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

void CDlgDispRoot::EditWindowValue(int id, size_t field, bool analysisOnly, bool refresh,
                                   const std::function<int64_t(int64_t, const CTreeRecord&)>& correct)
{
    CTreeData* root = WindowRoot();
    if (!IsCreated() || !root || (analysisOnly && !IsAnalysis()))
        return;
    CTreeRecord& w = root->Record();
    int64_t value = w.I64(field);
    if (!ReadWhole(id, value))
        return;
    value = correct(value, w);
    if (value != w.I64(field)) {
        w.SetI64(field, value);
        root->MarkDocumentModified();
    }
    if (refresh)
        Refresh();
}

namespace {
// The samples an analysis window has (at least one, so that a range fits).
int64_t Samples(const CTreeRecord& w) { return std::max<int64_t>(w.I64(WF::kDataLength), 1); }
} // namespace

void CDlgDispRoot::MoveLiveRange(int id, bool refresh)
{
    LiveShownRange* live = LiveShownRangeOf(PageNode());
    CTreeData* root = WindowRoot();
    int64_t start = 0, end = 0, b = 0, h = 0;
    if (!IsCreated() || IsAnalysis() || !IsEnabled(id) || !live || !root || !LiveRange(start, end, b, h))
        return;
    // Unchanged is what the edit showed (the range itself moves on while the
    // window follows its newest samples).
    const int64_t shown = m_shown[id == IDC_START ? 0 : 1];
    int64_t typed = shown;
    if (GetText(id).empty() || !ReadWhole(id, typed))
        return;
    typed = std::max<int64_t>(typed, 0);
    CTreeRecord& w = root->Record();
    const int64_t points = ClampPoints(w.I64(WF::kDisplayCount)), newest = b + h - 1;
    // Fewer samples than a sheet shows leave nothing to move.
    if (typed != shown && h >= points) {
        // Both ends are shown, so a window spans end - start + 1 samples,
        // never fewer than a sheet's least.
        bool follow = false;
        if (id == IDC_START) {
            start = std::clamp(typed, b, std::max(b, end - (kMinPoints - 1)));
        } else {
            end = std::clamp(typed, std::min(start + (kMinPoints - 1), newest), newest);
            // Up to the newest sample: the window follows what arrives.
            follow = end == newest;
        }
        const int64_t count = std::min(end - start + 1, kMaxPoints);
        live->SetShownFirst(follow ? LiveShownRange::kFollowNewest : start);
        w.SetI64(WF::kDisplayCount, count);
        root->MarkDocumentModified();
    }
    if (refresh)
        Refresh();
}

void CDlgDispRoot::OnStart(bool refresh)
{
    if (!IsAnalysis()) {
        MoveLiveRange(IDC_START, refresh);
        return;
    }
    EditWindowValue(IDC_START, WF::kDisplayStart, true, refresh, [](int64_t start, const CTreeRecord& w) {
        const int64_t end = w.I64(WF::kDisplayEnd), n = Samples(w);
        start = std::max<int64_t>(start, 0);
        if (end - start <= 0)
            start = end - 1;
        if (end - start >= n)
            start = end - n + 1;
        return std::max<int64_t>(start, 0);
    });
}

void CDlgDispRoot::OnEnd(bool refresh)
{
    if (!IsAnalysis()) {
        MoveLiveRange(IDC_END, refresh);
        return;
    }
    EditWindowValue(IDC_END, WF::kDisplayEnd, true, refresh, [](int64_t end, const CTreeRecord& w) {
        const int64_t start = w.I64(WF::kDisplayStart), n = Samples(w);
        end = std::min(end, n - 1);
        if (end - start <= 0)
            end = start + 1;
        if (end - start >= n)
            end = start + n - 1;
        return std::min(end, n - 1);
    });
}

void CDlgDispRoot::OnCursor(bool refresh)
{
    EditWindowValue(IDC_CURSOR, WF::kDisplayCurrent, true, refresh, [](int64_t cursor, const CTreeRecord& w) {
        return std::clamp<int64_t>(cursor, 0, Samples(w) - 1);
    });
}

void CDlgDispRoot::OnPoints(bool refresh)
{
    // The views draw the new count; the project keeps it when saved.
    EditWindowValue(IDC_POINTS, WF::kDisplayCount, false, refresh,
                    [](int64_t points, const CTreeRecord&) { return std::clamp(points, kMinPoints, kMaxPoints); });
}

void CDlgDispRoot::OnStep(bool refresh)
{
    EditWindowValue(IDC_STEP, WF::kAutoStep, true, refresh,
                    [](int64_t step, const CTreeRecord& w) { return ClampStep(step, w.I64(WF::kDataLength)); });
}

void CDlgDispRoot::OnSyncNames()
{
    CTreeData* root = WindowRoot();
    if (!root)
        return;
    const int32_t on = GetCheck(IDC_SYNC_NAMES) != 0 ? 1 : 0;
    root->Record().SetI32(WF::kLabelOption, on);
    // Switched on, the data items take their channels' names at once.
    if (on)
        RefreshWindowChannelLabels(root);
    root->MarkDocumentModified();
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
