#pragma once
// The controls of a dialog template as a table: each control's id, kind,
// caption and place. Dialogs add theirs in one call.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

struct ControlDef {
    int id;
    platform::ControlKind kind;
    std::string text;
    platform::Rect rc;
    uint32_t flags = 0;
};

// Adds the controls in table order (their window order) at their places,
// and gives the window its fixed size.
void AddControls(platform::Dialog& dialog, std::initializer_list<ControlDef> controls, platform::Size size);
// The same for a table built at run time.
void AddControls(platform::Dialog& dialog, const std::vector<ControlDef>& controls, platform::Size size);
