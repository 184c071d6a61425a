/*
 * Treats a dialog's list control as the QTreeWidget behind it, with top-level items as rows, to
 * set, read and watch a selection of several rows. The control is looked up by id on each call; if
 * it is missing or of another class, queries return an empty or zero result and the other
 * functions do nothing.
 */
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
    // selectedItems promises no order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SelectRows(platform::Dialog& dialog, int id, const std::vector<int>& rows)
{
    QTreeWidget* list = ListOf(dialog, id);
    if (!list)
        return;
    // Clearing and each setSelected can signal a change, so an OnRowsSelected handler may see
    // half-made selections. Rows out of range are skipped.
    list->clearSelection();
    for (int row : rows)
        if (QTreeWidgetItem* item = list->topLevelItem(row))
            item->setSelected(true);
}

void OnRowsSelected(platform::Dialog& dialog, int id, std::function<void()> changed)
{
    // With the list as context the connection ends when the list does. A second call adds a
    // handler and does not replace the first.
    if (QTreeWidget* list = ListOf(dialog, id))
        QObject::connect(list, &QTreeWidget::itemSelectionChanged, list, [changed = std::move(changed)] { changed(); });
}

void ShowRow(platform::Dialog& dialog, int id, int row)
{
    if (QTreeWidget* list = ListOf(dialog, id))
        if (QTreeWidgetItem* item = list->topLevelItem(row))
            list->scrollToItem(item);
}

int LastVisibleRow(const platform::Dialog& dialog, int id)
{
    QTreeWidget* list = ListOf(dialog, id);
    if (!list || list->topLevelItemCount() == 0)
        return 0;
    const QRect view = list->viewport()->rect();
    // Probes near the lower left corner. No item there means the rows end higher up, so the last
    // one is in view.
    QTreeWidgetItem* item = list->itemAt(QPoint(1, view.bottom() - 1));
    return item ? list->indexOfTopLevelItem(item) : list->topLevelItemCount() - 1;
}
