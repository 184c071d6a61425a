/*
 * Settles a valid starting folder, hands it to the Ui service and keeps the answer.
 */
#include "framework/dialogs/FolderDialog.h"

#include <optional>

#include "platform/core/Paths.h"
#include "platform/ui/Ui.h"

int CFolderDialog::DoModal()
{
    std::string start = m_path;
    if (start.empty() || !platform::IsDirectory(start))
        start = !m_root.empty() && platform::IsDirectory(m_root) ? m_root : std::string();
    const std::optional<std::string> chosen = platform::GetUi().ChooseFolder(m_title, start);
    // Cancelling leaves m_path as it was, even an invalid one.
    if (!chosen)
        return platform::IDCANCEL;
    m_path = *chosen;
    return platform::IDOK;
}
