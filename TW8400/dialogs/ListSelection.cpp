#include "TW8400/dialogs/ListSelection.h"

#include <QTreeWidget>

#include <algorithm>

#include "platform/ui/Dialog.h"

namespace {

QTreeWidget* ListOf(const platform::Dialog& dialog, int id) { return qobject_cast<QTreeWidget*>(dialog.Control(id)); }

} // namespace

void AllowManySelected(platform::Dialog& dialog, int id)
{
    if (QTreeWidget* list = ListOf(dialog, id)) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
}

std::vector<int> SelectedRows(const platform::Dialog& dialog, int id)
{
    std::vector<int> rows;
    if (QTreeWidget* list = ListOf(dialog, id))
        for (QTreeWidgetItem* item : list->selectedItems())
            rows.push_back(list->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SelectRows(platform::Dialog& dialog, int id, const std::vector<int>& rows)
{
    QTreeWidget* list = ListOf(dialog, id);
    if (!list)
        return;
    list->clearSelection();
    for (int row : rows)
        if (QTreeWidgetItem* item = list->topLevelItem(row))
            item->setSelected(true);
}
