#pragma once
// The message line of the main frame: the program's last message on its
// background colour, centred on one line.

#include "platform/ui/Window.h"

#include <string>
#include <string_view>

class MessageLine : public platform::Window {
public:
    MessageLine();

    // Shows text on back at once.
    void ShowMessage(std::string_view text, platform::COLORREF back);
    const std::string& GetText() const { return m_text; }
    platform::COLORREF GetBack() const { return m_back; }

    // Room left and right of the text.
    static constexpr int kTextMargin = 6;
    // The window's width a long message leaves to the toolbars beside it.
    static constexpr int kRoomForTheToolbars = 200;
    // The line's width for short messages; a longer one widens it while it
    // stands.
    void SetBaseWidth(int width) { m_baseWidth = width; }

    bool OnEraseBackground(platform::DrawContext& dc) override;
    void OnPaint(platform::DrawContext& dc) override;

private:
    std::string m_text;
    platform::COLORREF m_back = 0x00EFEFEF;
    int m_baseWidth = 0;
};
