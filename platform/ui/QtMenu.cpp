/*
 * Rebuilds a QMenu or QMenuBar from a Menu, descending into popups by recursion. Each fill starts
 * from an empty menu, so the same one can be filled again and again.
 */
#include "platform/ui/QtMenu.h"

#include "platform/ui/QtConvert.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace platform {

namespace {
// Popups made by an earlier fill are children of the menu: let them go too.
void DropSubMenus(QWidget& owner, const QList<QAction*>& actions)
{
    // The parent test spares submenus that belong to someone else.
    for (QAction* a : actions)
        if (QMenu* sub = a->menu(); sub && sub->parent() == &owner)
            sub->deleteLater();
}
} // namespace

void FillQMenu(QMenu& qmenu, const Menu& menu)
{
    // Has to come before clear(), which removes the actions the old submenus are found through.
    DropSubMenus(qmenu, qmenu.actions());
    qmenu.clear();
    for (const Menu::Item& item : menu.Items()) {
        if (item.separator) {
            qmenu.addSeparator();
        } else if (item.popup) {
            QMenu* sub = qmenu.addMenu(ToQString(item.text));
            FillQMenu(*sub, *item.popup);
        } else {
            QAction* a = qmenu.addAction(ToQString(item.text));
            a->setData(item.id);
            // Comes before setChecked, which has no effect on an action that is not checkable.
            a->setCheckable(item.checked);
            a->setChecked(item.checked);
            a->setEnabled(item.enabled);
        }
    }
}

void FillQMenuBar(QMenuBar& bar, const Menu& menu)
{
    DropSubMenus(bar, bar.actions());
    bar.clear();
    for (const Menu::Item& item : menu.Items()) {
        // Separators are left out of a bar.
        if (item.popup) {
            QMenu* sub = bar.addMenu(ToQString(item.text));
            FillQMenu(*sub, *item.popup);
        } else if (!item.separator) {
            QAction* a = bar.addAction(ToQString(item.text));
            a->setData(item.id);
        }
    }
}

} // namespace platform
