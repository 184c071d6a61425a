#pragma once
// DeviceNoticeRelay: where one device of an acquisition window posts its
// notices. It passes them on to the window's frame with the device's
// identity in the upper half of lParam (the device's own 32 bits stay in
// the lower half), so that a notice that arrives after its device moved to
// another slot, or left the window, is recognised and dropped.

#include "platform/core/MessageTarget.h"

#include <cstdint>

class DeviceNoticeRelay : public platform::MessageTarget {
public:
    static_assert(sizeof(intptr_t) >= 8, "the identity travels in the upper half of a 64-bit lParam");

    DeviceNoticeRelay(platform::MessageTarget* target, uint32_t noticeMessage, uint32_t identity)
        : m_target(target), m_noticeMessage(noticeMessage), m_identity(identity)
    {
    }

    // Thread-safe: the relay never changes after it is made.
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    uint32_t Identity() const { return m_identity; }

    // The parts of a relayed lParam.
    static uint32_t IdentityOf(intptr_t lParam) { return uint32_t(uint64_t(lParam) >> 32); }
    static int32_t DeviceParamOf(intptr_t lParam) { return int32_t(uint32_t(uint64_t(lParam) & 0xFFFFFFFFu)); }
    static intptr_t Tag(int32_t deviceParam, uint32_t identity)
    {
        return intptr_t((uint64_t(identity) << 32) | uint64_t(uint32_t(deviceParam)));
    }

private:
    platform::MessageTarget* m_target;
    uint32_t m_noticeMessage;
    uint32_t m_identity;
};
