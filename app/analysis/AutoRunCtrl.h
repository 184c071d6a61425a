#pragma once
// CAutoRunCtrl: the small control at the top right of an analysis window that
// steps the shown position through the recording: a run button, one-sample
// back and forward buttons (accelerating while held), and buttons that make
// the step smaller or larger with a label that shows it. It has no window of
// its own: the analysis document keeps one, the view lays it out and draws it
// with its furniture, hands it its presses and releases and calls Tick from
// its refresh. It never moves the display itself: it leaves the position it
// wants in the document with request code 3, which the view's refresh
// carries out.

#include "app/sheetview/SheetFields.h"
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
    static constexpr size_t kStepField = WindowField::kAutoStep; // int64; its sign is the direction
    static constexpr size_t kLoopField = WindowField::kAutoRepeat; // int32

    virtual ~CAutoRunCtrl() = default;

    // The request code the control leaves in the document.
    static constexpr int kRequestPosition = 3;
    // Ticks a held button waits before it repeats.
    static constexpr int kRepeatDelay = 5;
    // Whether the primary mouse button is held now (tests give their own).
    using ButtonQuery = bool (*)();

    // Takes the recording's count and interval; a step of 0 becomes the
    // samples of 0.1 s (at least 1); the largest step is a tenth of the
    // count, at least 1.
    void Init(CAnalyseDoc& doc, CTreeData* window);
    // The control's area and the width of its frames and symbols.
    void SetLayout(int frameWidth, const platform::Rect& bounds);
    void Draw(platform::DrawContext& dc) const;
    // 1 when point hit the run button or a step button (the view redraws).
    int OnButtonDown(platform::Point point);
    // 1 when point is in a step button (a held button is let go there).
    int OnButtonUp(platform::Point point);
    // One refresh tick: a held button repeats, a running control steps.
    // 1 when a held button acted or was let go; a step of the run shows in
    // the document's request alone.
    int Tick();
    void SetButtonQuery(ButtonQuery query) { m_buttonDown = query; }

    const platform::Rect& Bounds() const { return m_bounds; }
    const platform::Rect& ButtonRect(int button) const { return m_buttons[size_t(button)]; }
    const platform::Rect& LabelRect() const { return m_label; }
    int64_t Step() const;
    int64_t MaxStep() const { return m_maxStep; }
    bool IsRunning() const { return m_running != 0; }
    int PressedButton() const { return m_pressed; }
    bool IsLoop() const;

private:
    void DrawButton(platform::DrawContext& dc, int button) const;
    int64_t Position() const;
    void SetStep(int64_t step);
    // Asks for position q when it differs from the current position.
    void Request(int64_t q);
    // What step button b does once, by amount.
    void Act(int b, int64_t amount);

    CAnalyseDoc* m_doc = nullptr;
    CTreeData* m_window = nullptr;
    int64_t m_count = 0;
    int64_t m_intervalUs = 0;
    int32_t m_running = 0;
    int64_t m_maxStep = 0;
    int32_t m_repeatAmount = 0;
    int32_t m_repeatDelay = 0;
    int32_t m_pressed = 0;
    int32_t m_frameWidth = 1;
    ButtonQuery m_buttonDown = nullptr;
    platform::Rect m_bounds;
    std::array<platform::Rect, kButtons> m_buttons{};
    platform::Rect m_label;
};
