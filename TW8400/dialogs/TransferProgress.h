#pragma once
// CTransferProgress: the progress window of a long exchange with the
// instrument ("Data transfer ..." unless told otherwise), counting steps or
// bytes; it goes when the object does, on every path. Without a user
// interface there is no window.

#include <cstdint>
#include <memory>

class CDlgProgress;
namespace platform {
class Dialog;
} // namespace platform

class CTransferProgress {
public:
    // What the window counts: steps ("5/20"), or bytes, read in the unit of
    // their total ("0.13 / 2.00 MB").
    enum class Counts { Steps, Bytes };

    // show false: no window at all. The window stands above owner (null:
    // the modal dialog running, else the active window).
    CTransferProgress(bool show, int64_t total, const platform::Dialog* owner = nullptr, Counts counts = Counts::Steps);
    // The window titled and worded by the library's strings titleId and textId.
    CTransferProgress(bool show, int64_t total, uint32_t titleId, uint32_t textId,
                      const platform::Dialog* owner = nullptr, Counts counts = Counts::Steps);
    ~CTransferProgress();
    CTransferProgress(const CTransferProgress&) = delete;
    CTransferProgress& operator=(const CTransferProgress&) = delete;

    void Step() { Add(1); }
    void Add(int64_t amount);
    bool IsShown() const { return m_window != nullptr; }

private:
    std::unique_ptr<CDlgProgress> m_window;
};
