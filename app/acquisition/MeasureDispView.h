#pragma once
// CMeasureDispView: the view of an acquisition window. It follows the
// window's active layout on every display tick and repaints when the frame
// says new samples arrived; the drawing of the layout's sheets comes with
// the sheet view, until then the view shows the window's background.

#include "app/shell/MainFrame.h"
#include "platform/ui/View.h"

#include <cstdint>

class CMeasureDoc;
class CTreeData;

class CMeasureDispView : public platform::View, public ShellViewInfo {
public:
    // Background of the acquisition window (COLORREF).
    static constexpr uint32_t kBackground = 0xC0A080;

    CMeasureDispView();
    ~CMeasureDispView() override;

    CMeasureDoc* Doc() const;

    // The display tick: follows the active layout, evaluates the project's
    // alarms; repaints when the layout changed, an alarm is or was active,
    // or when forced (new samples).
    void RefreshDisplay(bool force);
    // The document's selected node changed.
    void OnSelectNode(CTreeData* node);
    // Camera objects of a device get a new image.
    void RefreshCameraObjects(int slot);

    void OnDraw(platform::DrawContext& dc) override;
    bool OnEraseBackground(platform::DrawContext&) override { return true; }

    // Repaints since the view was made (what a user sees follow the data).
    int RefreshCount() const { return m_refreshCount; }

private:
    int m_refreshCount = 0;
    int m_deviceStateSeen = 0;
    // Ticks the alarm has been shown; 0 while none is active.
    uint16_t m_alarmSequence = 0;
};
