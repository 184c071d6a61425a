#pragma once
// Choosing a drop list's entry by the value stored with it rather than by its
// place, for lists whose entries come and go (channels, kinds).

#include "platform/ui/Dialog.h"

// Selects the entry of list id that holds data and gives data back. Without
// one, the first entry stands for a value the list no longer has: it is
// selected and its value given (data itself for an empty list).
inline int SelectComboByData(platform::Dialog& dlg, int id, int data)
{
    const int n = dlg.GetCount(id);
    for (int i = 0; i < n; ++i)
        if (int(dlg.GetItemData(id, i)) == data) {
            dlg.SetCurSel(id, i);
            return data;
        }
    dlg.SetCurSel(id, n > 0 ? 0 : -1);
    return n > 0 ? int(dlg.GetItemData(id, 0)) : data;
}

// The value of list id's selected entry; -1 when none is selected.
inline int ComboSelectedData(const platform::Dialog& dlg, int id)
{
    const int i = dlg.GetCurSel(id);
    return i >= 0 ? int(dlg.GetItemData(id, i)) : -1;
}
