#pragma once
// CDlgReportObject: what the pages of a comment and of a line share: the
// name edit, the colour button that opens the colour dialog at the object's
// colour, and the delete button. The object's colour is at record byte 640.

#include "app/settings/DlgSettingsPage.h"

#include <memory>

class CColorButton;

class CDlgReportObject : public CDlgSettingsPage {
public:
    static constexpr int IDC_DELETE = 1014;
    static constexpr int IDC_NAME = 1074;
    static constexpr int IDC_COLOR = 1525;
    static constexpr size_t kColor = 640;

    ~CDlgReportObject() override;

    // The colour the colour button shows.
    platform::COLORREF ShownColor() const;

protected:
    CDlgReportObject(CTreeData& node, platform::MessageTarget* owner, uint32_t title, int32_t kind);

    // The name edit's text as the object's name; true when it changed.
    bool OnNameEdited();
    void OnColor();
    void OnDelete();
    // Attaches the colour button (after the controls exist).
    void MakeColorButton();
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    int32_t m_kind;
    std::unique_ptr<CColorButton> m_color;
};
