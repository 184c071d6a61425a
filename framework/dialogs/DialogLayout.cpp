#include "framework/dialogs/DialogLayout.h"

#include <QWidget>

void AddControls(platform::Dialog& dialog, std::initializer_list<ControlDef> controls, platform::Size size)
{
    AddControls(dialog, std::vector<ControlDef>(controls), size);
}

void AddControls(platform::Dialog& dialog, const std::vector<ControlDef>& controls, platform::Size size)
{
    for (const ControlDef& c : controls) {
        dialog.AddControl(c.id, c.kind, c.text, {}, c.flags);
        dialog.MoveControl(c.id, c.rc);
    }
    if (QWidget* w = dialog.Widget())
        w->setFixedSize(size.cx, size.cy);
}
