#pragma once
// CDlgMoniRoot: the page of a window's display root: "Display addition"
// asks the window for a new display window entry (in layout design mode).

#include "app/settings/DlgAddPage.h"

class CDlgMoniRoot : public CDlgAddPage {
public:
    static constexpr int kDialogId = 1006;
    static constexpr int IDC_DISPLAY_ADDITION = 1005;

    CDlgMoniRoot(CTreeData& node, platform::MessageTarget* owner);
    ~CDlgMoniRoot() override;
};
