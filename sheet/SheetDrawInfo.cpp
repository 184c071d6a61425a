#include "sheet/SheetDrawInfo.h"

namespace {
// Channels a sheet can have; a larger number is not believed.
constexpr int kMaxChannels = 65535;
} // namespace

CSheetDrawInfo::CSheetDrawInfo() : m_ownFont(std::make_unique<platform::Font>())
{
    m_ownFont->height = 12;
    m_ownFont->weight = platform::FW_NORMAL;
    m_mediumFont = m_ownFont.get();
}

CSheetDrawInfo::~CSheetDrawInfo() = default;

void CSheetDrawInfo::SetMediumFont(const platform::Font* font)
{
    m_ownFont.reset();
    m_mediumFont = font;
}

void CSheetDrawInfo::SetChannelVisible(int channel, int visible)
{
    if (channel < 1 || channel > kMaxChannels)
        return;
    if (size_t(channel) > m_visible.size())
        m_visible.resize(size_t(channel), 1);
    m_visible[size_t(channel) - 1] = visible;
}

int CSheetDrawInfo::GetChannelVisible(int channel) const
{
    if (channel < 1 || size_t(channel) > m_visible.size())
        return 1;
    return m_visible[size_t(channel) - 1];
}
