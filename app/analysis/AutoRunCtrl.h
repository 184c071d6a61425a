#pragma once
// CAutoRunCtrl: the small control at the top right of an analysis window that
// steps the shown position through the recording: a run button, one-sample
// back and forward buttons, and buttons that make the step smaller or larger
// with a label that shows it. It has no window of its own: the analysis
// document keeps one, the view lays it out and draws it with its furniture.

#include "platform/ui/GdiTypes.h"

#include <array>
#include <cstdint>

class CAnalyseDoc;
class CTreeData;
namespace platform { class DrawContext; }

class CAutoRunCtrl {
public:
    enum Button { kRun = 0, kBack = 1, kForward = 2, kStepDown = 3, kStepUp = 4, kButtons = 5 };
    // The auto-run settings in the window root's record.
    static constexpr size_t kStepField = 352; // int64; its sign is the direction
    static constexpr size_t kLoopField = 360; // int32

    virtual ~CAutoRunCtrl() = default;

    // Takes the recording's count and interval; a step of 0 becomes the
    // samples of 0.1 s (at least 1); the largest step is a tenth of the count.
    void Init(const CAnalyseDoc& doc, CTreeData* window);
    // The control's area and the width of its frames and symbols.
    void SetLayout(int frameWidth, const platform::Rect& bounds);
    void Draw(platform::DrawContext& dc) const;

    const platform::Rect& Bounds() const { return m_bounds; }
    const platform::Rect& ButtonRect(int button) const { return m_buttons[size_t(button)]; }
    const platform::Rect& LabelRect() const { return m_label; }
    int64_t Step() const;
    int64_t MaxStep() const { return m_maxStep; }
    bool IsRunning() const { return m_running != 0; }
    int PressedButton() const { return m_pressed; }

private:
    void DrawButton(platform::DrawContext& dc, int button) const;

    CTreeData* m_window = nullptr;
    int64_t m_count = 0;
    int64_t m_intervalUs = 0;
    int32_t m_running = 0;
    int64_t m_maxStep = 0;
    int32_t m_pressed = 0;
    int32_t m_frameWidth = 1;
    platform::Rect m_bounds;
    std::array<platform::Rect, kButtons> m_buttons{};
    platform::Rect m_label;
};
