#include "graph/DisplayChannelSetDlg.h"

#include "platform/ui/Ui.h"

namespace {

constexpr size_t kMaxText = 30;
constexpr size_t kMaxDecimals = 4;
constexpr size_t kMaxIntegerDigits = 6;

bool IsNumberChar(char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }

} // namespace

CDisplayChannelSetDlg::~CDisplayChannelSetDlg() = default;

int CDisplayChannelSetDlg::DoModal(CDisplayChannel*, platform::MessageTarget*, uint32_t, platform::MessageTarget*)
{
    return platform::IDCANCEL;
}

void CDisplayChannelSetDlg::RequestClose() {}

int CDisplayChannelSetDlg::Exchange(int) { return 1; }

int CDisplayChannelSetDlg::CheckBasicString(std::string_view text)
{
    if (text.size() > kMaxText)
        return 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-' && i > 0)
            return 1;
        if (!IsNumberChar(text[i]))
            return 2;
    }
    return 0;
}

int CDisplayChannelSetDlg::CheckFormatString(std::string_view text)
{
    const size_t dot = text.find('.');
    if (dot != std::string_view::npos && text.find('.', dot + 1) != std::string_view::npos)
        return 1;
    if (dot != std::string_view::npos && text.size() - dot - 1 > kMaxDecimals)
        return 1;
    // The integer part without its sign.
    const std::string_view integer = text.substr(0, dot);
    const size_t digits = integer.size() - (integer.find('-') != std::string_view::npos ? 1 : 0);
    if (digits > kMaxIntegerDigits || text.size() > kMaxText)
        return 1;
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '-' && i > 0) || !IsNumberChar(text[i]))
            return 1;
    return 0;
}
