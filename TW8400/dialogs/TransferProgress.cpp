/*
 * Lets a long exchange report its progress whether or not there is a window. A window not asked
 * for, or one that cannot be created, leaves m_window null, and Add then does nothing.
 */
#include "TW8400/dialogs/TransferProgress.h"

#include "TW8400/TW8400Strings.h"
#include "framework/dialogs/DlgProgress.h"

CTransferProgress::CTransferProgress(bool show, int64_t total, const platform::Dialog* owner, Counts counts)
    : CTransferProgress(show, total, IDS_TW8400_TRANSFER_TITLE, IDS_TW8400_TRANSFER_TEXT, owner, counts)
{
}

CTransferProgress::CTransferProgress(bool show, int64_t total, uint32_t titleId, uint32_t textId,
                                     const platform::Dialog* owner, Counts counts)
{
    if (!show)
        return;
    auto window = std::make_unique<CDlgProgress>();
    const std::string title = LoadModuleString(titleId);
    const std::string text = LoadModuleString(textId);
    window->SetStandAbove(owner);
    window->SetCountUnit(counts == Counts::Bytes ? CDlgProgress::CountUnit::Bytes : CDlgProgress::CountUnit::Items);
    if (!window->Create(nullptr, 0, title.c_str(), text.c_str()))
        return;
    window->SetAllSize(total);
    // Kept once it is created and has its total; on the early return above the local pointer
    // deletes it.
    m_window = std::move(window);
}

// Defined here, where CDlgProgress is a complete type, as unique_ptr needs that to delete it.
CTransferProgress::~CTransferProgress() = default;

void CTransferProgress::Add(int64_t amount)
{
    if (m_window)
        m_window->AddSize(amount);
}
