#pragma once
// CInput: an edit whose Enter key reaches the page it sits in: on the key's
// release the page gets WM_KEYUP and then WM_CHAR, each with key 13, so that
// Enter confirms what was typed even where a page ignores Enter.

#include <cstdint>

class CChildDlg;
class QObject;

inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t VK_RETURN = 13;

class CInput {
public:
    CInput() = default;
    ~CInput();
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;

    bool SubclassDlgItem(int id, CChildDlg& page);
    void Detach();
    int GetDlgCtrlID() const { return m_id; }
    // What the edit does on the release of Enter (also for tests).
    void OnEnterReleased(int repeatCount = 1);
    // The key watcher went with its edit.
    void FilterGone() { m_filter = nullptr; }

private:
    CChildDlg* m_page = nullptr;
    int m_id = 0;
    QObject* m_filter = nullptr; // owned by the edit
};
