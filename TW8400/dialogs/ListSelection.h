#pragma once
// Rows of a dialog's list (report) view that several may be selected in
// at once, as the instrument's file list and group settings need.

#include <functional>
#include <vector>

namespace platform {
class Dialog;
}

// Lets the user select several rows of list id (with Shift and Ctrl).
void AllowManySelected(platform::Dialog& dialog, int id);
// The selected rows, top first.
std::vector<int> SelectedRows(const platform::Dialog& dialog, int id);
// Selects exactly rows (as the user would with Ctrl held).
void SelectRows(platform::Dialog& dialog, int id, const std::vector<int>& rows);
// Calls changed whenever the set of selected rows of list id changes.
void OnRowsSelected(platform::Dialog& dialog, int id, std::function<void()> changed);
// Scrolls list id so that row is in view.
void ShowRow(platform::Dialog& dialog, int id, int row);
// The last row of list id in view (at least the first).
int LastVisibleRow(const platform::Dialog& dialog, int id);
