#pragma once
// CFolderDialog: the choice of a folder through the Ui service, starting at
// a folder of the caller's choice.

#include <string>

namespace platform { class MessageTarget; }

class CFolderDialog {
public:
    explicit CFolderDialog(platform::MessageTarget* owner = nullptr) : m_owner(owner) {}

    // IDOK with the chosen folder in m_path, IDCANCEL when the user gave up.
    // A path that is not an existing folder opens at the root (the root
    // folder, else the file system's) with nothing chosen.
    int DoModal();
    const std::string& GetPathName() const { return m_path; }

    platform::MessageTarget* m_owner = nullptr;
    std::string m_root;  // empty: the whole file system
    std::string m_path;  // before DoModal the folder to start at, after it the one chosen
    std::string m_title; // shown above the folders; empty: none
};
