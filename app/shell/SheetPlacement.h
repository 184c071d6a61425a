#pragma once
// Where a sheet added to a window goes so that it hides none of the sheets
// already there. Layouts are in thousandths of the window's client area.

#include <vector>

#include "platform/ui/GdiTypes.h"

struct SheetPlacement {
    platform::Rect sheet;       // the new sheet's layout
    int giver = -1;             // the sheet that made room for it (an index of the sheets given), -1 none
    platform::Rect giverKeeps;  // what that sheet keeps of its own layout
};

// The new sheet takes its usual layout (wanted) when that covers no sheet.
// Else it takes a free place of that size, the nearest to the usual one. A
// window whose sheets leave no such place (the sheets of a new window fill
// it) has the sheet the usual layout covers most give the new one its second
// half, split across its longer side. Only where no sheet is large enough to
// halve does the new sheet cover one: at its usual size, where it covers least.
SheetPlacement PlaceNewSheet(const platform::Rect& wanted, const std::vector<platform::Rect>& sheets);
