/*
 * Hooks an object into a dialog item by installing lambdas for owner drawing and, on request, for
 * clicks; since they capture this, Detach has to clear them before the object dies.
 */
#include "framework/dialogs/DlgItem.h"

#include "platform/ui/Dialog.h"

CDlgItem::~CDlgItem() { Detach(); }

bool CDlgItem::AttachItem(int id, platform::Dialog& dialog, bool clicks)
{
    if (!dialog.HasControl(id))
        return false;
    Detach();
    m_dialog = &dialog;
    m_id = id;
    m_clicks = clicks;
    dialog.SetOwnerDraw(id, [this](platform::DrawContext& dc, const platform::DrawItemInfo& item) { DrawItem(dc, item); });
    if (clicks)
        dialog.Reflect(id, platform::Notify::Clicked, [this](platform::NotifyInfo&) { OnReflectedClick(); });
    return true;
}

void CDlgItem::Detach()
{
    // HasControl is asked again because the item may have left the dialog since it was attached.
    if (m_dialog && m_dialog->HasControl(m_id)) {
        m_dialog->SetOwnerDraw(m_id, nullptr);
        if (m_clicks)
            m_dialog->Reflect(m_id, platform::Notify::Clicked, nullptr);
    }
    m_dialog = nullptr;
    m_id = 0;
}

void CDlgItem::Repaint()
{
    if (m_dialog)
        m_dialog->Invalidate(m_id);
}
