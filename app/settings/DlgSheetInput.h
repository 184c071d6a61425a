#pragma once
// CDlgSheetInput: the small box in which a user types a new text where it
// stands on a window (a channel's name or a scale value clicked on a sheet):
// one edit without caption, placed at a screen point; Enter keeps the text,
// Escape leaves it.

#include "platform/ui/Dialog.h"

#include <string>
#include <string_view>

class CDlgSheetInput : public platform::Dialog {
public:
    static constexpr int kDialogId = 138;
    static constexpr int IDC_TEXT = 1159;

    CDlgSheetInput();
    using Dialog::GetText;
    using Dialog::SetText;

    // The text as typed so far (copied on every change, also when the box
    // is left with Escape; the caller decides by the result).
    std::string GetText() const { return m_text; }
    void SetText(std::string_view text) { m_text = std::string(text); }
    // The box's top-left corner on the screen, used as given.
    void SetPosition(int x, int y);
    platform::Point Position() const { return m_position; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    std::string m_text;
    platform::Point m_position;
};
