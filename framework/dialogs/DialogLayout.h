#pragma once
// The controls of a dialog template as a table: each control's id, kind,
// caption and place. Dialogs add theirs in one call.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class QWidget;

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

// The window of dialog stays above the window of owner (null: the innermost
// modal dialog running, else the active window) and takes the clicks that
// owner's modal run would otherwise keep from it. Call before it is shown.
// Returns the window it stands above, null when none.
QWidget* StandAbove(platform::Dialog& dialog, const platform::Dialog* owner = nullptr);
// Whether the window of dialog stands above the window of owner.
bool IsStandingAbove(const platform::Dialog& dialog, const platform::Dialog& owner);
