/*
 * Keeps a medium font that is either owned or borrowed, and a visibility table that grows on
 * demand and reads as shown past its end.
 */
#include "graph/DrawInfo.h"

CDrawInfo::CDrawInfo() : m_ownFont(std::make_unique<platform::Font>())
{
    m_ownFont->height = 12;
    m_ownFont->weight = platform::FW_NORMAL;
    m_ownFont->face = "MS ゴシック"; // the default family where it is missing
    m_mediumFont = m_ownFont.get();
}

CDrawInfo::~CDrawInfo() = default;

void CDrawInfo::SetMediumFont(const platform::Font* font)
{
    // Passing the context's own font back must not reach the reset, which would leave m_mediumFont
    // dangling.
    if (font == m_ownFont.get())
        return;
    m_ownFont.reset();
    m_mediumFont = font;
}

void CDrawInfo::SetChannelVisible(int channel, int visible)
{
    if (channel < 1 || channel > kMaxChannels)
        return;
    if (size_t(channel) > m_visible.size())
        m_visible.resize(size_t(channel), 1);
    m_visible[size_t(channel) - 1] = visible;
}

int CDrawInfo::GetChannelVisible(int channel) const
{
    if (channel < 1 || size_t(channel) > m_visible.size())
        return 1;
    return m_visible[size_t(channel) - 1];
}
