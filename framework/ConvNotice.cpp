#include "framework/ConvNotice.h"

namespace {

// A conversion runs on one thread from start to end: the notices of one
// thread's conversion never mix with another's.
thread_local std::string t_notice;

// A conversion tells a few paragraphs; notices of conversions nobody asked
// about (a converter called on its own, again and again) stop piling up here.
constexpr size_t kMostBytes = size_t(64) << 10;

} // namespace

void AddConvNotice(std::string_view text)
{
    if (text.empty() || t_notice.size() + text.size() > kMostBytes)
        return;
    if (!t_notice.empty())
        t_notice += "\n\n";
    t_notice += text;
}

std::string TakeConvNotice()
{
    std::string text;
    text.swap(t_notice);
    return text;
}

void ClearConvNotice() { t_notice.clear(); }
