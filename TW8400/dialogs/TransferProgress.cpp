#include "TW8400/dialogs/TransferProgress.h"

#include "TW8400/TW8400Strings.h"
#include "framework/dialogs/DlgProgress.h"

CTransferProgress::CTransferProgress(bool show, int steps)
{
    if (!show)
        return;
    auto window = std::make_unique<CDlgProgress>();
    const std::string title = LoadModuleString(IDS_TW8400_TRANSFER_TITLE);
    const std::string text = LoadModuleString(IDS_TW8400_TRANSFER_TEXT);
    if (!window->Create(nullptr, 0, title.c_str(), text.c_str()))
        return;
    window->SetAllSize(steps);
    m_window = std::move(window);
}

CTransferProgress::~CTransferProgress() = default;

void CTransferProgress::Step()
{
    if (m_window)
        m_window->AddSize(1);
}
