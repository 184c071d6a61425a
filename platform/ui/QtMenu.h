#pragma once
// Menus as Qt menus: each action carries its command id as data.

#include "platform/ui/Menu.h"

class QMenu;
class QMenuBar;

namespace platform {

// Replaces the contents of qmenu by menu ('&' marks the mnemonic as it does in Qt).
void FillQMenu(QMenu& qmenu, const Menu& menu);
void FillQMenuBar(QMenuBar& bar, const Menu& menu);

} // namespace platform
