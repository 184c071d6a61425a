#pragma once
// CDlgReport: the page of a window's report node, which holds the comments
// and lines placed on the window. It only adds them: "Comment" and "Line"
// ask the window for a new object, and work only in layout design mode.

#include "app/settings/DlgSettingsPage.h"

class CDlgReport : public CDlgSettingsPage {
public:
    static constexpr int kDialogId = 203;
    static constexpr int IDC_COMMENT = 1017;
    static constexpr int IDC_LINE = 1021;
    static constexpr int IDC_MEMO_GROUP = 3400;

    CDlgReport(CTreeData& report, platform::MessageTarget* owner);
    ~CDlgReport() override;

    void OnDesignModeChanged() override;

protected:
    void OnCreateControls() override;
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    void EnableAdd();
};
