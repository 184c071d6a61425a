/*
 * Carries the drawing values from a window to a sheet; the code here handles the two that need
 * care, the medium font and the channel visibility list. The medium font is either owned by the
 * object or borrowed, and m_ownFont is non-null only in the first case.
 */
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

CSheetDrawInfo::CSheetDrawInfo(const CSheetDrawInfo& other) { *this = other; }

CSheetDrawInfo& CSheetDrawInfo::operator=(const CSheetDrawInfo& other)
{
    if (this == &other)
        return *this;
    m_dc = other.m_dc;
    m_sheetRect = other.m_sheetRect;
    // An owned font is duplicated and the pointer aimed at the duplicate; copying the pointer
    // alone would leave it dangling once the other object frees its font. A borrowed font is
    // shared.
    if (other.m_ownFont) {
        m_ownFont = std::make_unique<platform::Font>(*other.m_ownFont);
        m_mediumFont = m_ownFont.get();
    } else {
        m_ownFont.reset();
        m_mediumFont = other.m_mediumFont;
    }
    m_smallFont = other.m_smallFont;
    m_largeFont = other.m_largeFont;
    m_lineThickness = other.m_lineThickness;
    m_titleBarHeight = other.m_titleBarHeight;
    m_titleBarBackColor = other.m_titleBarBackColor;
    m_sheetFrameLineSize = other.m_sheetFrameLineSize;
    m_borderLineSize = other.m_borderLineSize;
    m_cursorColor = other.m_cursorColor;
    m_labelFontColor = other.m_labelFontColor;
    m_backColor = other.m_backColor;
    m_frameLineColor = other.m_frameLineColor;
    m_titleBarFontColor = other.m_titleBarFontColor;
    m_visible = other.m_visible;
    m_titleBarVisible = other.m_titleBarVisible;
    m_frameLineVisible = other.m_frameLineVisible;
    m_dispMode = other.m_dispMode;
    m_printerMode = other.m_printerMode;
    m_dispStart = other.m_dispStart;
    m_dispCount = other.m_dispCount;
    m_dCursor = other.m_dCursor;
    m_samplingSpan = other.m_samplingSpan;
    return *this;
}

void CSheetDrawInfo::SetMediumFont(const platform::Font* font)
{
    // From here on the caller must keep the font alive for as long as this object or a copy uses
    // it.
    m_ownFont.reset();
    m_mediumFont = font;
}

void CSheetDrawInfo::SetChannelVisible(int channel, int visible)
{
    if (channel < 1 || channel > kMaxChannels)
        return;
    // Hiding channel 3 in an empty list grows it to 1, 1, 1 and then stores 0 in the last place,
    // so channels 1 and 2 stay shown.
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
