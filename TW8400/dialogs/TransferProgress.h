#pragma once
// CTransferProgress: the progress window of a long exchange of settings with
// the instrument ("Data transfer ..."), counting steps; it goes when the
// object does, on every path. Without a user interface there is no window.

#include <memory>

class CDlgProgress;

class CTransferProgress {
public:
    // show false: no window at all.
    CTransferProgress(bool show, int steps);
    ~CTransferProgress();
    CTransferProgress(const CTransferProgress&) = delete;
    CTransferProgress& operator=(const CTransferProgress&) = delete;

    void Step();
    bool IsShown() const { return m_window != nullptr; }

private:
    std::unique_ptr<CDlgProgress> m_window;
};
