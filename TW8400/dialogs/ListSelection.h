#pragma once
// Rows of a dialog's list (report) view that several may be selected in
// at once, as the instrument's file list and group settings need.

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
