#pragma once
// CButtonEx: a painted button window of its own (not a desktop push button)
// with up to four states, each drawn from a pattern of its own (face colour,
// edge colours, text, text colour, face kind) and, when given, a picture.
// Style 1 toggles between states 0 and 1, style 2 cycles 0, 1, 2; other
// styles keep their state. The state steps on the button going down (or up,
// when asked, while the button still holds the mouse) and on a double click
// when asked; each step tells the dialog as a click of the button's id.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/GdiObjects.h"
#include "platform/ui/Window.h"

namespace platform {
class Dialog;
} // namespace platform

class CButtonEx : public platform::Window {
public:
    enum EButtonStyle { kPlain = 0, kToggle = 1, kThreeState = 2 };
    enum EState { kState0 = 0, kState1 = 1, kState2 = 2, kState3 = 3 };
    enum EFace { kFaceDefault = 0, kFaceFlat = 1, kFaceRaised = 2, kFaceSunken = 3 };
    // The pens the faces are drawn with: white and button face light the
    // upper left of a raised face, 0x424242 and 0x808080 shade its lower right.
    static constexpr platform::COLORREF kPenLight = 0x00FFFFFF;
    static constexpr platform::COLORREF kPenDark = 0x00424242;
    static constexpr platform::COLORREF kPenShadow = 0x00808080;

    CButtonEx();
    ~CButtonEx() override;

    // Takes the place of item id of dialog: its rectangle, its text and its
    // id. False for an unknown id.
    bool AutoLoad(int id, platform::Dialog& dialog);
    // Adds the button to dialog as control id at rc (dialog coordinates).
    bool Create(platform::Dialog& dialog, const platform::Rect& rc, int id);
    int GetDlgCtrlID() const { return m_id; }

    void SetButtonStyle(EButtonStyle style, bool changeOnButtonUp, bool doubleClickSteps);
    // A picture strip of square cells (each as high as the strip): cell
    // offImage is shown in state 0, cell onImage in the others; -1 shows none.
    void SetImages(const platform::Bitmap& strip, int offImage, int onImage);
    // The pattern of one state: the face colour, the two colours of a flat
    // face's edge (upper left, lower right), the text and its colour. Face
    // 0 is stored as raised, or as sunken for state 2 of a toggle.
    void SetPattern(int state, platform::COLORREF face, int32_t value1, int32_t value2, std::string_view text,
                    platform::COLORREF textColor, EFace kind = kFaceDefault);
    void SetState(EState state, bool redraw = true);
    EState GetState() const { return m_state; }
    bool IsStateOn() const { return m_style == kToggle && m_state == kState1; }
    // The font of the text (the dialog's own font until one is set).
    void SetFont(const platform::Font& font);
    // The mouse went down on the button and has not left it.
    bool IsPressed() const { return m_pressed; }
    // The face kind stored for state (0..3).
    EFace GetFaceKind(int state) const;

protected:
    // The state to take when the state would change from old to next.
    virtual EState PreChangeState(EState old, EState next) { return next; }

    bool OnEraseBackground(platform::DrawContext&) override { return true; }
    void OnPaint(platform::DrawContext& dc) override;
    void OnLButtonDown(uint32_t flags, platform::Point pt) override;
    void OnLButtonUp(uint32_t flags, platform::Point pt) override;
    void OnLButtonDblClk(uint32_t flags, platform::Point pt) override;
    void OnMouseMove(uint32_t flags, platform::Point pt) override;

private:
    struct Pattern {
        platform::COLORREF face = 0x00F0F0F0;
        platform::COLORREF edgeLight = kPenLight;
        platform::COLORREF edgeDark = kPenShadow;
        platform::COLORREF textColor = 0;
        std::string text;
        uint32_t format = 0;
        EFace kind = kFaceRaised;
    };

    bool Attach(platform::Dialog& dialog, const platform::Rect& rc, int id);
    bool IsEnabledNow() const;
    // One step of the state, then the click to the dialog.
    void Step();
    void DrawFace(platform::DrawContext& dc, const platform::Rect& rc, const Pattern& p, bool sunken) const;

    platform::Dialog* m_dialog = nullptr;
    int m_id = 0;
    std::string m_text;
    EButtonStyle m_style = kPlain;
    bool m_changeOnButtonUp = false;
    bool m_doubleClickSteps = false;
    EState m_state = kState0;
    bool m_pressed = false;
    platform::Font m_font;
    bool m_hasFont = false;
    platform::Bitmap m_strip;
    int m_offImage = -1;
    int m_onImage = -1;
    std::array<Pattern, 4> m_patterns;
    bool m_patternsSet = false;
};
