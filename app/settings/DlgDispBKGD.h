#pragma once
// CDlgDispBKGD: the page of a window's picture group: "Image addition" asks
// the window for a new picture (in layout design mode).

#include "app/settings/DlgAddPage.h"

class CDlgDispBKGD : public CDlgAddPage {
public:
    static constexpr int kDialogId = 177;
    static constexpr int IDC_IMAGE_ADDITION = 1010;

    CDlgDispBKGD(CTreeData& node, platform::MessageTarget* owner);
    ~CDlgDispBKGD() override;
};
