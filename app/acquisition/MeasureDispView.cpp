#include "app/acquisition/MeasureDispView.h"

#include "app/acquisition/AcquisitionIds.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/acquisition/SheetFields.h"

#include <algorithm>

CMeasureDispView::CMeasureDispView() : CSheetDispView(0x000000)
{
    OnCommand(ID_DECIMAL_POINT, [this] { OnDecimalPoint(); });
}
CMeasureDispView::~CMeasureDispView() = default;

CMeasureDoc* CMeasureDispView::Doc() const { return dynamic_cast<CMeasureDoc*>(GetDocument()); }

SheetViewDocument* CMeasureDispView::SheetDocument() const { return Doc(); }

int CMeasureDispView::ClampDisplayCount(int64_t stored)
{
    if (stored == 0)
        return kDefaultDisplayCount;
    return int(std::clamp<int64_t>(stored, kMinDisplayCount, kMaxDisplayCount));
}

void CMeasureDispView::RefreshDisplay(bool force)
{
    CMeasureDoc* doc = Doc();
    if (!doc || !doc->WindowRoot())
        return;
    bool changed = FollowActiveLayout(force);
    // The first device's state word: a change redraws, and state 1 redraws
    // on every tick.
    if (CDevice* device = doc->Device(0)) {
        const int state = device->GetDeviceStatus();
        if (state != m_deviceStateSeen || state == 1)
            changed = true;
        m_deviceStateSeen = state;
    }
    // Alarms: while one is active the view is redrawn on every tick (its
    // colour blinks); the tick that clears the last one redraws once more.
    if (RunAlarmCheck(SysData().m_strNowText))
        changed = true;
    if (changed) {
        ++m_refreshCount;
        Invalidate(false);
    }
}

void CMeasureDispView::OnSelectNode(CTreeData* node) { CSheetDispView::OnSelectNode(node); }

void CMeasureDispView::RefreshCameraObjects(int) {}

bool CMeasureDispView::BeginPass(platform::DrawContext&)
{
    CMeasureDoc* doc = Doc();
    CTreeData* root = doc ? doc->WindowRoot() : nullptr;
    if (!root)
        return false;
    CTreeRecord& rec = root->Record();
    m_nDisplayCount = ClampDisplayCount(rec.I64(WindowField::kDisplayCount));
    rec.SetI64(WindowField::kDisplayCount, m_nDisplayCount);
    return true;
}

bool CMeasureDispView::IsReadyToDraw()
{
    // A device still reading its instrument has no read buffers yet.
    CMeasureDoc* doc = Doc();
    for (int d = 0; doc && d < doc->DeviceCount(); ++d) {
        CTreeData* node = doc->DeviceNode(d);
        if (node && node->Device() &&
            node->Record().I32(CMeasureDoc::kDeviceNodeState) != CMeasureDoc::kNodeOpened)
            return false;
    }
    return true;
}
