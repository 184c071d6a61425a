#pragma once
// What every window of the program can receive besides drawing and input:
// messages posted from any thread (refused once the window is gone), timers
// by id, and a pump that delivers the messages already queued. Free of Qt.

#include "platform/core/MessageTarget.h"

#include <cstdint>
#include <functional>
#include <memory>

class QEvent;
class QObject;

namespace platform {

class PostTarget : public MessageTarget {
public:
    ~PostTarget() override;
    PostTarget(const PostTarget&) = delete;
    PostTarget& operator=(const PostTarget&) = delete;

    // Thread-safe; false once the window is gone.
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // For a thread that may still post while this window goes: posts as Post
    // does, but outlives the window (false from the moment it closes).
    std::shared_ptr<MessageTarget> PostHandle() const;
    // A timer with the same id replaces the earlier one; period 0 is 1 ms.
    bool SetTimer(uintptr_t id, uint32_t periodMs);
    bool KillTimer(uintptr_t id);
    bool HasTimer(uintptr_t id) const;
    // Delivers the messages already posted here, except those drop answers
    // true for (they are discarded). Timer ticks do not run meanwhile.
    void PumpPendingMessages(const std::function<bool(uint32_t msg, uintptr_t wParam, intptr_t lParam)>& drop = {});

    virtual void OnTimer(uintptr_t id) {}
    virtual void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {}

protected:
    PostTarget();
    // The Qt object whose events carry the posts and timers; null closes.
    void AttachTarget(QObject* object);
    // For the Qt object's event(): true when e was a post or a timer of ours.
    bool DispatchEvent(QEvent* e);

private:
    struct Impl;
    std::unique_ptr<Impl> m_post;
};

} // namespace platform
