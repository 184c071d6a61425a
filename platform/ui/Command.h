#pragma once
// Commands by id: handler tables, update handlers that enable, check and
// rename items before a menu shows and on idle, and routing through a chain
// of targets (view, document, frame, application). Free of Qt.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What an update handler may change of one menu item or toolbar button.
struct CommandUi {
    uint32_t id = 0;
    bool enabled = true;
    std::optional<int> check; // 0 unchecked, 1 checked, unset: leave it
    std::optional<std::string> text;

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(int state = 1) { check = state; }
    void SetRadio(bool on = true) { check = on ? 1 : 0; }
    void SetText(std::string_view t) { text = std::string(t); }
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // Runs this target's handler of id; true when it has one.
    virtual bool OnCmdMsg(uint32_t id);
    // Runs this target's update handler of id; true when it has one.
    virtual bool OnUpdateCmdMsg(CommandUi& ui);
    // Whether this target handles id (then the item is enabled by default).
    virtual bool HasCommand(uint32_t id) const;

    void OnCommand(uint32_t id, std::function<void()> handler);
    void OnCommandRange(uint32_t first, uint32_t last, std::function<void(uint32_t)> handler);
    void OnUpdate(uint32_t id, std::function<void(CommandUi&)> handler);
    void OnUpdateRange(uint32_t first, uint32_t last, std::function<void(CommandUi&)> handler);

private:
    struct Range {
        uint32_t first, last;
        std::function<void(uint32_t)> command;
        std::function<void(CommandUi&)> update;
    };
    std::map<uint32_t, std::function<void()>> m_commands;
    std::map<uint32_t, std::function<void(CommandUi&)>> m_updates;
    std::vector<Range> m_ranges;
};

// The first target of chain that handles id runs it. Null entries are skipped.
bool RouteCommand(const std::vector<CommandTarget*>& chain, uint32_t id);
// Told of every command routed, and of the target whose handler ran it,
// before the handler runs (tests: which window part a menu item reaches).
// Empty: nobody. User-interface thread only.
using CommandObserver = std::function<void(uint32_t id, const CommandTarget& handler)>;
void SetCommandObserver(CommandObserver observer);
// Runs the first update handler of id along chain. Without any, the item is
// enabled exactly when some target handles the command. Returns the state.
CommandUi RouteUpdate(const std::vector<CommandTarget*>& chain, uint32_t id);

} // namespace platform
