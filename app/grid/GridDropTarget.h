#pragma once
// CGridDropTarget: connects a grid to the desktop's drag and drop. It
// registers the grid's window as a drop target and hands each drag event
// over the grid to the grid's own handlers.

#include <cstdint>
#include <string_view>

#include "platform/ui/GdiTypes.h"

class CGridCtrl;
namespace platform { class Window; }

class CGridDropTarget {
public:
    ~CGridDropTarget();
    // False when already registered, while another registration runs, or
    // for no grid.
    bool Register(CGridCtrl* grid);
    void Revoke();
    bool IsRegistered() const { return m_registered; }

    // Events on window: forwarded only when it is the grid's.
    uint32_t OnDragEnter(platform::Window* window, std::string_view text, uint32_t keyState, platform::Point pt);
    uint32_t OnDragOver(platform::Window* window, std::string_view text, uint32_t keyState, platform::Point pt);
    void OnDragLeave(platform::Window* window);
    bool OnDrop(platform::Window* window, std::string_view text, uint32_t effect, platform::Point pt);
    // Copy with Control held, else move; the grid does not scroll for a drag.
    uint32_t OnDragScroll(platform::Window* window, uint32_t keyState) const;

private:
    CGridCtrl* m_grid = nullptr;
    bool m_registered = false;
};
