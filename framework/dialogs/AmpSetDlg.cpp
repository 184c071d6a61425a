#include "framework/dialogs/AmpSetDlg.h"

#include <charconv>
#include <cstring>

#include "framework/Amp.h"

CAmpSetDlg::CAmpSetDlg(platform::MessageTarget* parent) : m_parent(parent), m_backup(std::make_unique<AMP_INF>()) {}

CAmpSetDlg::~CAmpSetDlg() = default;

int CAmpSetDlg::Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
                       platform::MessageTarget* messageWnd)
{
    m_channel = channel;
    m_channelNo = channelNo;
    m_id = id;
    if (parent)
        m_parent = parent;
    m_messageWnd = messageWnd ? messageWnd : m_parent;
    if (m_channel)
        m_channel->GetAmpInf(*m_backup);
    return 0;
}

void CAmpSetDlg::DispValue(const char* text)
{
    if (!text)
        return;
    double value = 0.0;
    const char* end = text + std::strlen(text);
    while (text < end && (*text == ' ' || *text == '\t'))
        ++text;
    if (*text == '+')
        ++text;
    auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc())
        value = 0.0;
    DispValue(value);
}

int CAmpSetDlg::UpdateDlgData(int save)
{
    if (!save && m_channel)
        m_channel->GetAmpInf(*m_backup);
    return 1;
}

int CAmpSetDlg::Apply()
{
    if (UpdateDlgData(1) == 0)
        return 0;
    if (m_channel) {
        AMP_INF now;
        m_channel->GetAmpInf(now);
        if (!(now == *m_backup)) {
            *m_backup = now;
            OnAmpApply();
        }
    }
    return 1;
}

void CAmpSetDlg::OnAmpApply()
{
    if (m_channel)
        m_channel->DoCallBackFunc(6, 0);
}
