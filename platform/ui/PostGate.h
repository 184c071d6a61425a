#pragma once
// Thread-safe posting to a window's Qt object: a gate that closes when the
// window goes, so that a worker posting late gets false instead of a crash.

#include "platform/core/MessageTarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdint>
#include <memory>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#define KX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KX_THREAD_SANITIZER 1
#endif
#endif
#ifdef KX_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
// Exported by the runtime, though its header does not declare them: the
// calling thread's reads and writes go unrecorded between the two.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace platform {

class PostedMessageEvent : public QEvent {
public:
    static QEvent::Type EventType()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    PostedMessageEvent(uint32_t m, uintptr_t w, intptr_t l) : QEvent(EventType()), msg(m), wParam(w), lParam(l) {}
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;

    // Qt's post queue hands the event from the poster's thread to the window's
    // under a lock inside Qt, where the race detector cannot see it. It is told
    // here instead. The event itself is made unseen, since every event filter
    // of the program reads an event's type before the window's event() does;
    // the poster then releases at the event's address and the receiver
    // acquires there before it reads anything the poster wrote before posting
    // (wParam and lParam often point at such data).
    static PostedMessageEvent* HandOver(uint32_t msg, uintptr_t wParam, intptr_t lParam)
    {
#ifdef KX_THREAD_SANITIZER
        __tsan_ignore_thread_begin();
        auto* e = new PostedMessageEvent(msg, wParam, lParam);
        __tsan_ignore_thread_end();
        __tsan_release(e);
        return e;
#else
        return new PostedMessageEvent(msg, wParam, lParam);
#endif
    }
    // For a window's event(): the posted message e carries, or null when e is
    // some other event.
    static const PostedMessageEvent* Received(QEvent* e)
    {
        if (e->type() != EventType())
            return nullptr;
#ifdef KX_THREAD_SANITIZER
        __tsan_acquire(e);
#endif
        return static_cast<const PostedMessageEvent*>(e);
    }
};

// Also a MessageTarget of its own: a thread that may still post after the
// window is gone holds the gate, never the window.
class PostGate : public MessageTarget {
public:
    void Open(QObject* target)
    {
        std::lock_guard lock(m_mutex);
        m_target = target;
    }
    void Close()
    {
        std::lock_guard lock(m_mutex);
        m_target = nullptr;
    }
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_target)
            return false;
        QCoreApplication::postEvent(m_target, PostedMessageEvent::HandOver(msg, wParam, lParam));
        return true;
    }

private:
    std::mutex m_mutex;
    QObject* m_target = nullptr;
};

} // namespace platform

#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>

namespace platform {

// Timers by the program's own ids on one Qt object.
class TimerTable {
public:
    bool Start(QObject* object, uintptr_t id, uint32_t periodMs)
    {
        if (!object)
            return false;
        Kill(object, id);
        const int qtId = object->startTimer(static_cast<int>(std::min<uint32_t>(std::max<uint32_t>(periodMs, 1), INT32_MAX)),
                                            Qt::PreciseTimer);
        if (qtId == 0)
            return false;
        m_ids[id] = qtId;
        return true;
    }
    bool Kill(QObject* object, uintptr_t id)
    {
        auto it = m_ids.find(id);
        if (it == m_ids.end())
            return false;
        if (object)
            object->killTimer(it->second);
        m_ids.erase(it);
        return true;
    }
    bool Has(uintptr_t id) const { return m_ids.count(id) != 0; }
    // The program's id of a Qt timer event, if it is one of ours.
    bool Find(int qtId, uintptr_t& id) const
    {
        for (const auto& [ours, theirs] : m_ids)
            if (theirs == qtId) {
                id = ours;
                return true;
            }
        return false;
    }
    void Clear() { m_ids.clear(); }

private:
    std::map<uintptr_t, int> m_ids;
};

} // namespace platform
