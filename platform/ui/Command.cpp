/*
 * Keeps handlers by command id and walks a chain of targets to find one. Within a target an exact
 * id wins over a range, and among ranges the one added first wins. RouteCommand asks HasCommand
 * before running anything, while RouteUpdate tries the update handlers along the whole chain first
 * and falls back on HasCommand for the enabled state.
 */
#include "platform/ui/Command.h"

namespace platform {

bool CommandTarget::OnCmdMsg(uint32_t id)
{
    if (auto it = m_commands.find(id); it != m_commands.end()) {
        auto handler = it->second; // the handler may replace its own entry
        handler();
        return true;
    }
    for (const Range& r : m_ranges)
        if (r.command && id >= r.first && id <= r.last) {
            // Copied because the handler may add ranges, which can move the vector's entries while
            // it runs.
            auto handler = r.command;
            handler(id);
            return true;
        }
    return false;
}

bool CommandTarget::OnUpdateCmdMsg(CommandUi& ui)
{
    if (auto it = m_updates.find(ui.id); it != m_updates.end()) {
        it->second(ui);
        return true;
    }
    for (const Range& r : m_ranges)
        if (r.update && ui.id >= r.first && ui.id <= r.last) {
            r.update(ui);
            return true;
        }
    return false;
}

bool CommandTarget::HasCommand(uint32_t id) const
{
    if (m_commands.count(id))
        return true;
    for (const Range& r : m_ranges)
        if (r.command && id >= r.first && id <= r.last)
            return true;
    return false;
}

void CommandTarget::OnCommand(uint32_t id, std::function<void()> handler)
{
    m_commands[id] = std::move(handler);
}

void CommandTarget::OnCommandRange(uint32_t first, uint32_t last, std::function<void(uint32_t)> handler)
{
    // The empty update half makes OnUpdateCmdMsg pass over this entry, so ranges for commands and
    // for updates can overlap freely.
    m_ranges.push_back(Range{first, last, std::move(handler), {}});
}

void CommandTarget::OnUpdate(uint32_t id, std::function<void(CommandUi&)> handler)
{
    m_updates[id] = std::move(handler);
}

void CommandTarget::OnUpdateRange(uint32_t first, uint32_t last, std::function<void(CommandUi&)> handler)
{
    m_ranges.push_back(Range{first, last, {}, std::move(handler)});
}

namespace {
CommandObserver g_observer;
} // namespace

void SetCommandObserver(CommandObserver observer) { g_observer = std::move(observer); }

bool RouteCommand(const std::vector<CommandTarget*>& chain, uint32_t id)
{
    for (CommandTarget* t : chain) {
        if (!t || !t->HasCommand(id))
            continue;
        if (g_observer)
            g_observer(id, *t);
        // A target may claim the id in HasCommand and still return false here; the search then
        // goes on.
        if (t->OnCmdMsg(id))
            return true;
    }
    return false;
}

CommandUi RouteUpdate(const std::vector<CommandTarget*>& chain, uint32_t id)
{
    CommandUi ui;
    ui.id = id;
    for (CommandTarget* t : chain)
        if (t && t->OnUpdateCmdMsg(ui))
            return ui;
    bool handled = false;
    for (CommandTarget* t : chain)
        if (t && t->HasCommand(id)) {
            handled = true;
            break;
        }
    ui.enabled = handled;
    return ui;
}

} // namespace platform
