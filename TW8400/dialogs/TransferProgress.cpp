#include "TW8400/dialogs/TransferProgress.h"

#include "TW8400/TW8400Strings.h"
#include "framework/dialogs/DlgProgress.h"

CTransferProgress::CTransferProgress(bool show, int64_t steps, const platform::Dialog* owner)
    : CTransferProgress(show, steps, IDS_TW8400_TRANSFER_TITLE, IDS_TW8400_TRANSFER_TEXT, owner)
{
}

CTransferProgress::CTransferProgress(bool show, int64_t steps, uint32_t titleId, uint32_t textId,
                                     const platform::Dialog* owner)
{
    if (!show)
        return;
    auto window = std::make_unique<CDlgProgress>();
    const std::string title = LoadModuleString(titleId);
    const std::string text = LoadModuleString(textId);
    window->SetStandAbove(owner);
    if (!window->Create(nullptr, 0, title.c_str(), text.c_str()))
        return;
    window->SetAllSize(steps);
    m_window = std::move(window);
}

CTransferProgress::~CTransferProgress() = default;

void CTransferProgress::Add(int64_t amount)
{
    if (m_window)
        m_window->AddSize(amount);
}
