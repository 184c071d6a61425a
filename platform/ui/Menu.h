#pragma once
// A menu as data: items by command id or position, popups, separators, check
// and enable states and texts, changed at run time and shown through Qt by
// the frame or the Ui service. Free of Qt.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr uint32_t MF_BYCOMMAND = 0x0000;
constexpr uint32_t MF_BYPOSITION = 0x0400;
constexpr uint32_t MF_STRING = 0x0000;
constexpr uint32_t MF_ENABLED = 0x0000;
constexpr uint32_t MF_GRAYED = 0x0001;
constexpr uint32_t MF_DISABLED = 0x0002;
constexpr uint32_t MF_UNCHECKED = 0x0000;
constexpr uint32_t MF_CHECKED = 0x0008;
constexpr uint32_t MF_POPUP = 0x0010;
constexpr uint32_t MF_SEPARATOR = 0x0800;
constexpr uint32_t kMenuNotFound = 0xFFFFFFFFu;

// One row of a menu table: level 0 rows are the popups of a menu bar (or the
// items of a popup when the table is a popup), deeper levels their items. A
// row with id 0 and no text is a separator; a row followed by deeper rows is
// a popup. Text comes from textId of module when given, else from text.
struct MenuEntry {
    int level = 0;
    uint32_t id = 0;
    const char* text = nullptr;
    uint32_t textId = 0;
};

class Menu {
public:
    struct Item {
        uint32_t id = 0;
        std::string text;
        bool separator = false;
        bool checked = false;
        bool enabled = true;
        std::shared_ptr<Menu> popup;
    };

    Menu() = default;
    // A copy has popups of its own: changing it (an item put into a window's
    // File menu, a command's check mark) never changes the menu it came from.
    Menu(const Menu& other);
    Menu& operator=(const Menu& other);
    Menu(Menu&&) noexcept = default;
    Menu& operator=(Menu&&) noexcept = default;

    static Menu FromTable(const MenuEntry* entries, size_t count, std::string_view module = {});

    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The command id at pos; kMenuNotFound for a popup or a bad position, 0 for a separator.
    uint32_t GetMenuItemID(int pos) const;
    Menu* GetSubMenu(int pos) const;
    const Item* ItemAt(int pos) const;
    const std::vector<Item>& Items() const { return m_items; }

    bool AppendMenu(uint32_t flags, uint32_t id = 0, std::string_view text = {});
    bool AppendPopup(std::string_view text, const Menu& popup);
    // position: by command (searched in popups too) or by position; -1 by
    // position appends.
    bool InsertMenu(uint32_t position, uint32_t flags, uint32_t id, std::string_view text);
    bool InsertPopup(uint32_t position, uint32_t flags, std::string_view text, const Menu& popup);
    bool DeleteMenu(uint32_t position, uint32_t flags);
    // Previous MF_CHECKED/MF_UNCHECKED, or kMenuNotFound.
    uint32_t CheckMenuItem(uint32_t item, uint32_t flags);
    // Previous MF_ENABLED/MF_GRAYED, or kMenuNotFound.
    uint32_t EnableMenuItem(uint32_t item, uint32_t flags);
    bool SetMenuItemText(uint32_t item, uint32_t flags, std::string_view text);
    std::string GetMenuString(uint32_t item, uint32_t flags) const;
    bool IsChecked(uint32_t id) const;
    bool IsEnabled(uint32_t id) const;
    // Every command id of this menu and its popups, in order.
    std::vector<uint32_t> CommandIds() const;

private:
    Item* Find(uint32_t item, uint32_t flags);
    const Item* Find(uint32_t item, uint32_t flags) const;
    bool Locate(uint32_t id, Menu*& owner, size_t& index);
    std::vector<Item> m_items;
};

} // namespace platform
