#pragma once
// A toolbar of picture buttons from an image strip, with separators and
// drop-down buttons; its buttons run commands through the main frame and
// are enabled and checked by the update handlers on idle. Free of Qt.

#include "platform/ui/GdiTypes.h"
#include "platform/ui/ImageList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QIcon;
class QWidget;

namespace platform {

class Window;

constexpr uint32_t BTNS_BUTTON = 0x00;
constexpr uint32_t BTNS_SEP = 0x01;
constexpr uint32_t BTNS_CHECK = 0x02;
constexpr uint32_t BTNS_DROPDOWN = 0x08;

struct ToolButton {
    uint32_t command = 0;
    int image = -1;
    uint32_t style = BTNS_BUTTON;
    std::string tip; // tool tip (the text before a '\n')
};

class ToolBar {
public:
    explicit ToolBar(uint32_t id);
    virtual ~ToolBar();

    uint32_t GetId() const { return m_id; }
    void SetImages(const ImageList& images);
    // Pictures shown while the mouse is over a button and while it is
    // disabled; an empty list (or a missing image) shows the normal one.
    void SetHotImages(const ImageList& images);
    void SetDisabledImages(const ImageList& images);
    const ImageList& GetImages() const { return m_images; }
    const ImageList& GetHotImages() const { return m_hotImages; }
    const ImageList& GetDisabledImages() const { return m_disabledImages; }
    void SetButtons(const std::vector<ToolButton>& buttons);
    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    const ToolButton* GetButton(int index) const;
    int CommandToIndex(uint32_t command) const;
    bool SetButtonImage(int index, int image);
    void Show(bool show);
    bool IsVisible() const;
    bool IsButtonEnabled(uint32_t command) const;
    bool IsButtonChecked(uint32_t command) const;
    void SetButtonState(uint32_t command, bool enabled, int check);
    // The button's rectangle in screen coordinates (empty when hidden).
    Rect GetButtonScreenRect(uint32_t command) const;

    // Where clicks and drop-down arrows go (set by the main frame).
    void SetCommandSink(std::function<void(uint32_t)> sink);
    void SetDropDownSink(std::function<void(uint32_t, Rect)> sink);
    // As a click or an arrow press of the user would.
    void Click(uint32_t command);
    void PressDropDown(uint32_t command);

    // Places a window of the program on the toolbar after the buttons (the
    // message line); the window stays owned by its owner.
    void AddWindow(Window& window, int width);

    QWidget* Widget() const;

private:
    void Rebuild();
    QIcon IconFor(int image) const;
    struct Impl;
    std::unique_ptr<Impl> d;
    uint32_t m_id;
    ImageList m_images;
    ImageList m_hotImages;
    ImageList m_disabledImages;
    std::vector<ToolButton> m_buttons;
};

} // namespace platform
