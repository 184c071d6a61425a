/*
 * Brings posted messages and timer ticks to the virtual OnMessage and OnTimer through the events
 * of one Qt object. AttachTarget opens the gate on that object; its event() passes what arrives to
 * DispatchEvent, which sorts posts from timers. PumpPendingMessages steers DispatchEvent through
 * two shared fields, filter and pumping, for as long as it runs.
 */
#include "platform/ui/PostTarget.h"

#include "platform/ui/PostGate.h"

#include <QPointer>

namespace platform {

struct PostTarget::Impl {
    // Shared with the holders of PostHandle, so the gate can outlive this Impl and still answer
    // them.
    std::shared_ptr<PostGate> gate = std::make_shared<PostGate>();
    QPointer<QObject> object;
    TimerTable timers;
    std::function<bool(const PostedMessageEvent&)> filter;
    int pumping = 0;
};

PostTarget::PostTarget() : m_post(std::make_unique<Impl>()) {}

PostTarget::~PostTarget() { AttachTarget(nullptr); }

void PostTarget::AttachTarget(QObject* object)
{
    if (m_post->object && m_post->object != object) {
        m_post->gate->Close();
        m_post->timers.Clear(); // they died with the old object
    }
    m_post->object = object;
    if (object)
        m_post->gate->Open(object);
    else
        m_post->gate->Close();
}

bool PostTarget::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    return m_post->gate->Post(msg, wParam, lParam);
}

std::shared_ptr<MessageTarget> PostTarget::PostHandle() const { return m_post->gate; }

bool PostTarget::SetTimer(uintptr_t id, uint32_t periodMs)
{
    return m_post->timers.Start(m_post->object, id, periodMs);
}

bool PostTarget::KillTimer(uintptr_t id) { return m_post->timers.Kill(m_post->object, id); }
bool PostTarget::HasTimer(uintptr_t id) const { return m_post->timers.Has(id); }

void PostTarget::PumpPendingMessages(const std::function<bool(uint32_t, uintptr_t, intptr_t)>& drop)
{
    ++m_post->pumping;
    // Holds drop by reference, so it must not stay set after the pump returns. An empty drop
    // discards nothing.
    m_post->filter = [&drop](const PostedMessageEvent& e) { return drop && drop(e.msg, e.wParam, e.lParam); };
    if (m_post->object)
        QCoreApplication::sendPostedEvents(m_post->object, PostedMessageEvent::EventType());
    // Everything else waiting is dispatched too, as the classic pump did.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_post->filter = nullptr;
    --m_post->pumping;
}

bool PostTarget::DispatchEvent(QEvent* e)
{
    if (const PostedMessageEvent* m = PostedMessageEvent::Received(e)) {
        if (m_post->filter && m_post->filter(*m))
            return true; // removed and dropped
        OnMessage(m->msg, m->wParam, m->lParam);
        return true;
    }
    if (e->type() == QEvent::Timer) {
        uintptr_t id = 0;
        // An id missing from the table is not one of ours: false leaves the event to the caller.
        if (!m_post->timers.Find(static_cast<QTimerEvent*>(e)->timerId(), id))
            return false;
        // The dropped tick still counts as handled, hence true either way.
        if (m_post->pumping == 0) // ticks arriving during a pump are dropped
            OnTimer(id);
        return true;
    }
    return false;
}

} // namespace platform
