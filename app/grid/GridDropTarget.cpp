/*
 * Turns dropping on and off for one grid and passes on the drag events whose window is that grid.
 * Register has to come first: until it sets m_grid, events are answered with no effect or false.
 */
#include "app/grid/GridDropTarget.h"

#include "app/grid/GridCtrl.h"

using namespace platform;

namespace {

// Shared by all targets and set while Register runs, so a registration started from within
// EnableDrop is refused.
bool g_registering = false;

} // namespace

CGridDropTarget::~CGridDropTarget() = default;

bool CGridDropTarget::Register(CGridCtrl* grid)
{
    if (m_registered || g_registering || !grid || !grid->IsAlive())
        return false;
    g_registering = true;
    m_grid = grid;
    grid->EnableDrop(true);
    m_registered = true;
    g_registering = false;
    return true;
}

void CGridDropTarget::Revoke()
{
    // A window that is already gone gets no call; only the flag is cleared.
    if (m_registered && m_grid && m_grid->IsAlive())
        m_grid->EnableDrop(false);
    m_registered = false;
}

uint32_t CGridDropTarget::OnDragEnter(Window* window, std::string_view text, uint32_t keyState, Point pt)
{
    if (!m_grid || window != m_grid)
        return DROPEFFECT_NONE;
    return m_grid->OnDragEnter(text, keyState, pt);
}

uint32_t CGridDropTarget::OnDragOver(Window* window, std::string_view text, uint32_t keyState, Point pt)
{
    if (!m_grid || window != m_grid)
        return DROPEFFECT_NONE;
    return m_grid->OnDragOver(text, keyState, pt);
}

void CGridDropTarget::OnDragLeave(Window* window)
{
    if (m_grid && window == m_grid)
        m_grid->OnDragLeave();
}

bool CGridDropTarget::OnDrop(Window* window, std::string_view text, uint32_t effect, Point pt)
{
    if (!m_grid || window != m_grid)
        return false;
    return m_grid->OnDrop(text, effect, pt);
}

uint32_t CGridDropTarget::OnDragScroll(Window* window, uint32_t keyState) const
{
    if (!m_grid || window != m_grid)
        return DROPEFFECT_NONE;
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}
