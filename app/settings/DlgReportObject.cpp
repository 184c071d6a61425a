/*
 * Handles the name, colour and delete controls for the comment and line pages. The kind passed to
 * the constructor guards name writes. The record holds the colour; the button shows a copy,
 * refreshed at data exchange and after a choice.
 */
#include "app/settings/DlgReportObject.h"

#include "app/settings/SettingsStrings.h"
#include "app/shell/TreeData.h"
#include "framework/dialogs/ColorButton.h"
#include "platform/ui/Ui.h"

CDlgReportObject::CDlgReportObject(CTreeData& node, platform::MessageTarget* owner, uint32_t title, int32_t kind)
    : CDlgSettingsPage(node, owner, owner, SettingsString(title), true), m_kind(kind),
      m_color(std::make_unique<CColorButton>())
{
}

// Defined here, where CColorButton is a complete type, because unique_ptr needs that to delete it.
CDlgReportObject::~CDlgReportObject() = default;

void CDlgReportObject::MakeColorButton() { m_color->SubclassDlgItem(IDC_COLOR, *this); }

platform::COLORREF CDlgReportObject::ShownColor() const { return m_color->GetOffColor(); }

bool CDlgReportObject::OnNameEdited() { return WriteName(IDC_NAME, m_kind); }

void CDlgReportObject::OnColor()
{
    const std::optional<platform::COLORREF> chosen = platform::GetUi().ChooseColor(Rec().U32(kColor));
    if (!chosen)
        return;
    Rec().SetU32(kColor, *chosen);
    m_color->SetOffColor(*chosen);
    PageNode().MarkDocumentModified();
}

void CDlgReportObject::OnDelete() { PostRequest(ParentWnd(), kDeleteSelected, 0); }

void CDlgReportObject::DoDataExchange(platform::DataExchange&) { m_color->SetOffColor(Rec().U32(kColor)); }
