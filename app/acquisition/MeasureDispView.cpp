#include "app/acquisition/MeasureDispView.h"

#include "app/acquisition/MeasureDoc.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "platform/ui/DrawContext.h"

CMeasureDispView::CMeasureDispView() = default;
CMeasureDispView::~CMeasureDispView() = default;

CMeasureDoc* CMeasureDispView::Doc() const { return dynamic_cast<CMeasureDoc*>(GetDocument()); }

void CMeasureDispView::RefreshDisplay(bool force)
{
    CMeasureDoc* doc = Doc();
    CTreeData* windows = doc ? doc->WindowRoot() : nullptr;
    if (!windows)
        return;
    CTreeData* active = nullptr;
    for (CTreeData* c = windows->FirstChild(); c && !active; c = c->Next())
        if (c->GetCheck() != 0)
            active = c;
    bool changed = force;
    if (active != doc->ActiveWindow()) {
        doc->SetActiveWindow(active);
        changed = true;
    }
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
    if (doc->CheckAlarms(SysData().m_strNowText)) {
        ++m_alarmSequence;
        changed = true;
    } else if (m_alarmSequence != 0) {
        m_alarmSequence = 0;
        changed = true;
    }
    if (changed) {
        ++m_refreshCount;
        Invalidate(false);
    }
}

void CMeasureDispView::OnSelectNode(CTreeData*) { Invalidate(false); }

void CMeasureDispView::RefreshCameraObjects(int) {}

void CMeasureDispView::OnDraw(platform::DrawContext& dc)
{
    dc.FillSolidRect(GetClientRect(), kBackground);
}
