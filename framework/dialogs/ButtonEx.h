#pragma once
// CButtonEx: a painted button with up to four states, each drawn from a
// pattern of its own (face colour, text, text colour). Style 1 toggles
// between states 0 and 1, style 2 cycles 0, 1, 2; other styles keep their
// state. A click steps the state and the dialog then hears the click.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/dialogs/DlgItem.h"
#include "platform/ui/GdiTypes.h"

class CButtonEx : public CDlgItem {
public:
    enum EButtonStyle { kPlain = 0, kToggle = 1, kThreeState = 2 };
    enum EState { kState0 = 0, kState1 = 1, kState2 = 2, kState3 = 3 };
    enum EFace { kFaceDefault = 0, kFaceFlat = 1, kFaceRaised = 2, kFaceSunken = 3 };

    bool AutoLoad(int id, platform::Dialog& dialog) { return AttachItem(id, dialog, true); }
    void SetButtonStyle(EButtonStyle style, bool changeOnButtonUp, bool doubleClickSteps);
    // The pattern of one state. Face 0 is stored as raised, or as sunken
    // for state 2 of a toggle.
    void SetPattern(int state, platform::COLORREF face, std::string_view text, platform::COLORREF textColor,
                    EFace kind = kFaceDefault);
    void SetState(EState state, bool redraw = true);
    EState GetState() const { return m_state; }
    bool IsStateOn() const { return m_style == kToggle && m_state == kState1; }
    // One step of the state, as a click does.
    void Step();
    void DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item) override;

protected:
    // The state to take when the state would change from old to next.
    virtual EState PreChangeState(EState old, EState next) { return next; }

private:
    struct Pattern {
        platform::COLORREF face = 0x00F0F0F0;
        platform::COLORREF textColor = 0;
        std::string text;
        EFace kind = kFaceRaised;
    };

    void OnReflectedClick() override { Step(); }

    EButtonStyle m_style = kPlain;
    bool m_changeOnButtonUp = false;
    bool m_doubleClickSteps = false;
    EState m_state = kState0;
    std::array<Pattern, 4> m_patterns;
    bool m_patternsSet = false;
};
