/*
 * Forwards messages to the target, tagging just the notice message with the identity; without a
 * target Post fails.
 */
#include "app/acquisition/DeviceNoticeRelay.h"

bool DeviceNoticeRelay::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (!m_target)
        return false;
    if (msg != m_noticeMessage)
        return m_target->Post(msg, wParam, lParam);
    return m_target->Post(msg, wParam, Tag(int32_t(lParam), m_identity));
}
