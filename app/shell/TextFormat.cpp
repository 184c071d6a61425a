/*
 * Copies the format in one pass, with next pointing at the first unused argument. Inserted text is
 * not scanned again, so a "%" inside an argument stays literal.
 */
#include "app/shell/TextFormat.h"

std::string FormatText(std::string_view format, std::initializer_list<TextArg> args)
{
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A lone "%" at the very end is copied as text.
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char spec = format[i + 1];
        if (spec == '%') {
            out += '%';
            ++i;
            continue;
        }
        const bool number = spec == 'd' || spec == 'u';
        if ((number || spec == 's') && next != args.end()) {
            if (number && std::holds_alternative<int64_t>(*next)) {
                out += std::to_string(std::get<int64_t>(*next));
                ++next;
                ++i;
                continue;
            }
            if (spec == 's' && std::holds_alternative<std::string>(*next)) {
                out += std::get<std::string>(*next);
                ++next;
                ++i;
                continue;
            }
        }
        // An unmatched mark uses up no argument: "%s of %d" with the single number 5 gives "%s of
        // 5".
        out += c;
    }
    return out;
}
