/*
 * Builds and edits a tree of menu items in which a popup is an item holding a further menu. Tables
 * become trees through a recursive builder that uses the same append calls as run-time changes,
 * and these all end in one insert routine. Edits and queries first resolve an item either by
 * position, which looks at this menu alone, or by command id, which searches depth first through
 * the popups. Copies are deep, so a popup belongs to one tree, and pointers handed out lead into
 * that live tree.
 */
#include "platform/ui/Menu.h"

#include "platform/core/Strings.h"

namespace platform {

Menu::Menu(const Menu& other) : m_items(other.m_items)
{
    // Copying the item list copies only the shared pointers, so each popup is cloned here; the
    // clone runs this constructor again and so reaches every depth.
    for (Item& item : m_items)
        if (item.popup)
            item.popup = std::make_shared<Menu>(*item.popup);
}

Menu& Menu::operator=(const Menu& other)
{
    if (this != &other) {
        // The copy is complete before the old items go, so a menu can be assigned from one of its
        // own popups, which the replacement would otherwise free while it is being read.
        Menu copy(other);
        m_items = std::move(copy.m_items);
    }
    return *this;
}

namespace {
// A string that loads empty falls back to the row's own text, and a null text gives an empty
// string.
std::string EntryText(const MenuEntry& e, std::string_view module)
{
    if (e.textId && !module.empty()) {
        std::string s = LoadString(module, e.textId);
        if (!s.empty())
            return s;
    }
    return e.text ? std::string(e.text) : std::string();
}

// Appends the rows of one level to menu, starting at row i, and returns the index of the first row
// it did not use. For levels 0, 1, 1, 0 the first row is a popup: the inner call takes rows 1 and
// 2 and returns 3, where the outer loop goes on.
size_t Build(Menu& menu, const MenuEntry* entries, size_t count, size_t i, int level,
             std::string_view module)
{
    while (i < count && entries[i].level >= level) {
        const MenuEntry& e = entries[i];
        if (e.level > level) { // malformed depth: skip rather than misplace
            ++i;
            continue;
        }
        const bool hasChildren = i + 1 < count && entries[i + 1].level > level;
        if (hasChildren) {
            Menu sub;
            i = Build(sub, entries, count, i + 1, level + 1, module);
            // The popup is copied into menu, so sub must be filled before this call. The row's own
            // id is dropped.
            menu.AppendPopup(EntryText(e, module), sub);
        } else {
            const std::string text = EntryText(e, module);
            if (e.id == 0 && text.empty())
                menu.AppendMenu(MF_SEPARATOR);
            else
                menu.AppendMenu(MF_STRING, e.id, text);
            ++i;
        }
    }
    return i;
}
} // namespace

Menu Menu::FromTable(const MenuEntry* entries, size_t count, std::string_view module)
{
    Menu menu;
    // The first row's level is the base, so a table need not start at 0; a later row shallower
    // than that ends the build.
    if (entries && count)
        Build(menu, entries, count, 0, entries[0].level, module);
    return menu;
}

const Menu::Item* Menu::ItemAt(int pos) const
{
    return pos >= 0 && pos < GetMenuItemCount() ? &m_items[static_cast<size_t>(pos)] : nullptr;
}

uint32_t Menu::GetMenuItemID(int pos) const
{
    const Item* it = ItemAt(pos);
    if (!it || it->popup)
        return kMenuNotFound;
    return it->separator ? 0 : it->id;
}

// The result stays owned by the item: it is valid until that item is deleted or the menu is
// assigned to.
Menu* Menu::GetSubMenu(int pos) const
{
    const Item* it = ItemAt(pos);
    return it ? it->popup.get() : nullptr;
}

bool Menu::AppendMenu(uint32_t flags, uint32_t id, std::string_view text)
{
    // The position flag is forced because without it kMenuNotFound would be looked up as a command
    // id and the insert would fail.
    return InsertMenu(kMenuNotFound, flags | MF_BYPOSITION, id, text);
}

bool Menu::AppendPopup(std::string_view text, const Menu& popup)
{
    return InsertPopup(kMenuNotFound, MF_BYPOSITION, text, popup);
}

// Depth-first search in display order, so the first of duplicate ids wins. Popups and separators
// never match and can be reached by position only. On failure owner and index are left as they
// were.
bool Menu::Locate(uint32_t id, Menu*& owner, size_t& index)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& it = m_items[i];
        if (!it.popup && !it.separator && it.id == id) {
            owner = this;
            index = i;
            return true;
        }
        if (it.popup && it.popup->Locate(id, owner, index))
            return true;
    }
    return false;
}

bool Menu::InsertMenu(uint32_t position, uint32_t flags, uint32_t id, std::string_view text)
{
    Item item;
    item.separator = (flags & MF_SEPARATOR) != 0;
    item.id = item.separator ? 0 : id;
    item.text = item.separator ? std::string() : std::string(text);
    item.checked = (flags & MF_CHECKED) != 0;
    item.enabled = (flags & (MF_GRAYED | MF_DISABLED)) == 0;
    Menu* owner = this;
    size_t index = m_items.size();
    if (flags & MF_BYPOSITION) {
        if (position != kMenuNotFound) {
            // A position equal to the item count is accepted and appends; anything greater fails
            // with the menu unchanged.
            if (position > m_items.size())
                return false;
            index = position;
        }
    } else if (!Locate(position, owner, index)) {
        return false;
    }
    // By command, owner may be a nested popup, so the new item lands beside the named one and not
    // in this menu.
    owner->m_items.insert(owner->m_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    return true;
}

bool Menu::InsertPopup(uint32_t position, uint32_t flags, std::string_view text, const Menu& popup)
{
    // The entry goes in as a plain item first, so that both kinds of position are resolved in one
    // place, and is turned into a popup below.
    if (!InsertMenu(position, (flags & ~MF_POPUP) | MF_STRING, 0, text))
        return false;
    // Find the entry just inserted: by position it is at position; by
    // command it is the item before the one that was named.
    Menu* owner = this;
    size_t index = 0;
    if (flags & MF_BYPOSITION) {
        index = position == kMenuNotFound ? m_items.size() - 1 : position;
    } else {
        if (!Locate(position, owner, index) || index == 0)
            return false;
        --index;
    }
    owner->m_items[index].popup = std::make_shared<Menu>(popup);
    return true;
}

bool Menu::DeleteMenu(uint32_t position, uint32_t flags)
{
    if (flags & MF_BYPOSITION) {
        if (position >= m_items.size())
            return false;
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
        return true;
    }
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(position, owner, index))
        return false;
    owner->m_items.erase(owner->m_items.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// The pointer leads into a vector, so an insert or delete in the owning menu makes it invalid.
Menu::Item* Menu::Find(uint32_t item, uint32_t flags)
{
    if (flags & MF_BYPOSITION)
        return item < m_items.size() ? &m_items[item] : nullptr;
    Menu* owner = nullptr;
    size_t index = 0;
    return Locate(item, owner, index) ? &owner->m_items[index] : nullptr;
}

const Menu::Item* Menu::Find(uint32_t item, uint32_t flags) const
{
    return const_cast<Menu*>(this)->Find(item, flags);
}

uint32_t Menu::CheckMenuItem(uint32_t item, uint32_t flags)
{
    Item* it = Find(item, flags);
    if (!it)
        return kMenuNotFound;
    const uint32_t previous = it->checked ? MF_CHECKED : MF_UNCHECKED;
    it->checked = (flags & MF_CHECKED) != 0;
    return previous;
}

uint32_t Menu::EnableMenuItem(uint32_t item, uint32_t flags)
{
    Item* it = Find(item, flags);
    if (!it)
        return kMenuNotFound;
    // Grayed and disabled share one flag, so an item set with MF_DISABLED reports MF_GRAYED here.
    const uint32_t previous = it->enabled ? MF_ENABLED : MF_GRAYED;
    it->enabled = (flags & (MF_GRAYED | MF_DISABLED)) == 0;
    return previous;
}

bool Menu::SetMenuItemText(uint32_t item, uint32_t flags, std::string_view text)
{
    Item* it = Find(item, flags);
    if (!it || it->separator)
        return false;
    it->text = std::string(text);
    return true;
}

std::string Menu::GetMenuString(uint32_t item, uint32_t flags) const
{
    const Item* it = Find(item, flags);
    return it ? it->text : std::string();
}

bool Menu::IsChecked(uint32_t id) const
{
    const Item* it = Find(id, MF_BYCOMMAND);
    return it && it->checked;
}

bool Menu::IsEnabled(uint32_t id) const
{
    const Item* it = Find(id, MF_BYCOMMAND);
    return it && it->enabled;
}

std::vector<uint32_t> Menu::CommandIds() const
{
    std::vector<uint32_t> ids;
    for (const Item& it : m_items) {
        if (it.popup) {
            auto sub = it.popup->CommandIds();
            ids.insert(ids.end(), sub.begin(), sub.end());
        } else if (!it.separator) {
            ids.push_back(it.id);
        }
    }
    return ids;
}

} // namespace platform
