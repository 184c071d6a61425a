#include "app/acquisition/MeasureDispView.h"

#include "app/acquisition/AcquisitionIds.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/TreeData.h"
#include "framework/Settings.h"
#include "app/sheetview/SheetFields.h"
#include "app/draw/ObjectLayout.h"

#include <algorithm>

CMeasureDispView::CMeasureDispView() : CSheetDispView(0x000000)
{
    OnCommand(ID_DECIMAL_POINT, [this] { OnDecimalPoint(); });
    // The sheet colours of the INI file, once for the window's life.
    ReadColourSettings(GetIniFileName());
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
    if (SysData().IsDesignMode())
        SyncSelectionLayout();
    // The first device's state word, once the program has a current device:
    // a change redraws, and state 1 redraws on every tick.
    CPlatformApp* app = GetPlatformApp();
    CDevice* device = app && app->GetCurrentDeviceCode() != 0 ? doc->Device(0) : nullptr;
    if (device && device->GetDeviceStatus() != m_deviceStateSeen) {
        m_deviceStateSeen = device->GetDeviceStatus();
        changed = true;
    }
    if (m_deviceStateSeen == 1)
        changed = true;
    // Alarms: while one is active the view is redrawn on every tick (its
    // colour blinks); the tick that clears the last one redraws once more.
    if (RunAlarmCheck(SysData().m_strNowText))
        changed = true;
    // A run waiting for its start trigger shows the values it waits on.
    if (WaitingScansChanged())
        changed = true;
    if (changed) {
        ++m_refreshCount;
        Invalidate(false);
    }
}

bool CMeasureDispView::WaitingScansChanged()
{
    CMeasureDoc* doc = Doc();
    if (!doc)
        return false;
    bool changed = false;
    m_waitingSeen.resize(size_t(std::max(doc->DeviceCount(), 0)), 0);
    std::vector<double> values;
    for (int i = 0; i < doc->DeviceCount(); ++i) {
        CDevice* device = doc->Device(i);
        int64_t taken = 0;
        if (!device || !device->GetWaitingValues(values, taken))
            taken = 0;
        if (taken != m_waitingSeen[size_t(i)]) {
            m_waitingSeen[size_t(i)] = taken;
            changed = true;
        }
    }
    return changed;
}

void CMeasureDispView::OnSelectNode(CTreeData* node) { CSheetDispView::OnSelectNode(node); }

void CMeasureDispView::RefreshCameraObjects(int slot)
{
    CMeasureDoc* doc = Doc();
    CTreeData* layout = doc ? doc->ActiveWindow() : nullptr;
    CTreeData* sheets = layout ? layout->FindNthChildOfKind(TreeKind::kSheetGroup, 0) : nullptr;
    if (!sheets || sheets->GetCheck() == 0)
        return;
    // The device's new image is drawn by the next pass, with every camera
    // object in its stacking order under what lies above it; the pass runs
    // inside the window's paint, the only place the window can be drawn on.
    for (CTreeData* c = sheets->FirstChild(); c; c = c->Next())
        if (c->Kind() == TreeKind::kCameraSheet && c->GetCheck() != 0 &&
            c->Record().I32(LayoutField::kCameraDevice) == slot) {
            ++m_refreshCount;
            Invalidate(false);
            return;
        }
}

bool CMeasureDispView::BeginPass(platform::DrawContext&)
{
    CMeasureDoc* doc = Doc();
    CTreeData* root = doc ? doc->WindowRoot() : nullptr;
    if (!root)
        return false;
    CTreeRecord& rec = root->Record();
    m_nDisplayCount = ClampDisplayCount(rec.I64(WindowField::kDisplayCount));
    rec.SetI64(WindowField::kDisplayCount, m_nDisplayCount);
    m_calcFailuresTold.clear();
    // A selected device follows the newest sample in its own panels.
    CTreeData* selected = doc->CurrentNode();
    if (selected && selected->Kind() == TreeKind::kDeviceA)
        for (int d = 0; d < doc->DeviceCount(); ++d)
            if (CDevice* device = doc->Device(d))
                if (MeasureSlot* slot = doc->Slot(d))
                    device->SetCursorPos(slot->lastSampleCount);
    return true;
}
