// Stand-in for the maker's USB access library, built from the calls the USB
// transport makes. It keeps one pending answer per exchange, produced by the
// handler a test or the simulated instrument registers, and can be told to
// misbehave the ways the real library does.

#include "testing/usb/KV52-318.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

// C linkage keeps the names unmangled so they can be looked up by name, and default visibility
// exports them even from a build that hides symbols.
#define KV52_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One instance serves all device indexes, so there is a single pending answer and not one per
// device. Every access holds the mutex. refuseSends and emptyOnes count down as they are used; the
// other behaviour settings last until changed or reset.
struct State {
    std::mutex mutex;
    KV52AnswerHandler handler = nullptr;
    void* context = nullptr;
    std::string pending;
    int refuseSends = 0;
    int pieceSize = 0;
    int emptyOnes = 0;
    int silent = 0;
    int delayPolls = 0;
    // Polls still to be refused for the current answer; each accepted send reloads it from
    // delayPolls.
    int delayLeft = 0;
    int failEnum = 0;
    int failOpen = 0;
    int sendCalls = 0;
    int receiveCalls = 0;
    int openCalls = 0;
    int closeCalls = 0;
    int lastIndex = -1;
};

State& S()
{
    static State state;
    return state;
}

// The caller must hold the mutex. The handler and its context are left alone, so a reset does not
// disconnect the simulated instrument.
void ResetLocked(State& s)
{
    s.pending.clear();
    s.refuseSends = s.pieceSize = s.emptyOnes = s.silent = s.delayPolls = s.delayLeft = 0;
    s.failEnum = s.failOpen = 0;
    s.sendCalls = s.receiveCalls = s.openCalls = s.closeCalls = 0;
    s.lastIndex = -1;
}

} // namespace

KV52_EXPORT int KV52Control(int op, int value)
{
    State& s = S();
    std::lock_guard lk(s.mutex);
    switch (op) {
    case KV52_RESET: ResetLocked(s); return 1;
    case KV52_REFUSE_SENDS: s.refuseSends = value; return 1;
    case KV52_PIECE_SIZE: s.pieceSize = value; return 1;
    case KV52_EMPTY_ONES: s.emptyOnes = value; return 1;
    case KV52_SILENT: s.silent = value; return 1;
    case KV52_DELAY_POLLS: s.delayPolls = value; return 1;
    case KV52_FAIL_ENUM: s.failEnum = value; return 1;
    case KV52_FAIL_OPEN: s.failOpen = value; return 1;
    case KV52_GET_SEND_CALLS: return s.sendCalls;
    case KV52_GET_RECEIVE_CALLS: return s.receiveCalls;
    case KV52_GET_OPEN_CALLS: return s.openCalls;
    case KV52_GET_CLOSE_CALLS: return s.closeCalls;
    // A result of -1 here means no device call since the reset, not an unknown op.
    case KV52_GET_LAST_INDEX: return s.lastIndex;
    default: return -1;
    }
}

// Both values change under one lock, and a send copies both under the same lock, so it cannot pair
// a handler with another's context. This call does not wait for a handler already running, so the
// old context must outlive such a send.
KV52_EXPORT void KV52SetHandler(KV52AnswerHandler handler, void* context)
{
    State& s = S();
    std::lock_guard lk(s.mutex);
    s.handler = handler;
    s.context = context;
}

// The single-device calls: bound by the transport, never called by it.
KV52_EXPORT int OpenUSB(int) { return 0; }
KV52_EXPORT int SendUSB(const char*, int) { return 0; }
KV52_EXPORT int RecieveUSB(char*, int) { return 0; }
KV52_EXPORT int CloseUSBPipes() { return 0; }

KV52_EXPORT int EnumUSBFile(char* name, int deviceNumber)
{
    State& s = S();
    std::lock_guard lk(s.mutex);
    // Device numbers start at 1.
    if (s.failEnum || !name || deviceNumber < 1)
        return 0;
    // The caller's buffer must have room for 64 bytes.
    std::snprintf(name, 64, "/dev/kv52-318/%d", deviceNumber);
    return 1;
}

KV52_EXPORT int OpenNamedUSB(const char* name, int deviceIndex)
{
    State& s = S();
    std::lock_guard lk(s.mutex);
    // Counted before the outcome is decided, so failed opens are included.
    ++s.openCalls;
    s.lastIndex = deviceIndex;
    return (s.failOpen || !name || !*name) ? 0 : 1;
}

KV52_EXPORT int CloseUSBPipesMlt(int deviceIndex)
{
    State& s = S();
    std::lock_guard lk(s.mutex);
    ++s.closeCalls;
    s.lastIndex = deviceIndex;
    return 1;
}

KV52_EXPORT int SendUSBMlt(const char* data, int length, int deviceIndex)
{
    State& s = S();
    KV52AnswerHandler handler;
    void* context;
    {
        std::lock_guard lk(s.mutex);
        ++s.sendCalls;
        s.lastIndex = deviceIndex;
        // A refused send is counted but never reaches the handler, and an unread answer stays
        // pending. With a value of 2, two sends return 0 and the third goes through.
        if (s.refuseSends > 0) {
            --s.refuseSends;
            return 0;
        }
        if (!data || length < 0)
            return 0;
        handler = s.handler;
        context = s.context;
    }
    // The handler runs unlocked: the simulated instrument may take its time.
    std::string answer;
    // Without a handler, or with a result of 0 or less, the answer stays empty. The send still
    // returns 1, so the silence shows only when receiving.
    if (handler) {
        char buffer[65536];
        const int n = handler(context, deviceIndex, data, length, buffer, int(sizeof buffer));
        if (n > 0)
            answer.assign(buffer, size_t(std::min<int>(n, int(sizeof buffer))));
    }
    std::lock_guard lk(s.mutex);
    // Replaces whatever was left unread from the previous command, even when the new answer is
    // empty.
    s.pending = answer;
    s.delayLeft = s.delayPolls;
    return 1;
}

KV52_EXPORT int RecieveUSBMlt(char* buffer, int size, int deviceIndex)
{
    State& s = S();
    std::lock_guard lk(s.mutex);
    ++s.receiveCalls;
    s.lastIndex = deviceIndex;
    // Tested before the countdowns, so polls made while silent do not use them up.
    if (!buffer || size <= 0 || s.silent)
        return 0;
    // Returns one NUL byte and leaves the pending answer and the delay untouched for later calls.
    if (s.emptyOnes > 0) {
        --s.emptyOnes;
        buffer[0] = '\0';
        return 1;
    }
    if (s.delayLeft > 0) {
        --s.delayLeft;
        return 0;
    }
    if (s.pending.empty())
        return 0;
    // Hands out the smallest of what is left, the caller's size and the piece size. A 62-byte
    // answer with pieces of 25 and a large enough buffer comes as 25, 25 and 12, then 0.
    int n = std::min<int>(int(s.pending.size()), size);
    if (s.pieceSize > 0)
        n = std::min(n, s.pieceSize);
    // Copied by count because answers may contain NULs; no terminator is added.
    std::memcpy(buffer, s.pending.data(), size_t(n));
    s.pending.erase(0, size_t(n));
    return n;
}
