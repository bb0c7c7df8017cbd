// SPDX-License-Identifier: MIT
// Whether a translated printf format takes the same arguments as its original: a message
// translation is formatted with the original's arguments, so one that takes others would read
// the wrong ones and must not be used. The dialog and mpa-config both apply this rule to the
// encoder library's messages.
#pragma once

#include <string>
#include <string_view>

namespace qb::abi {

// The argument signature of a printf format: one entry per argument taken, its length modifier
// and conversion letter ("d", "ld", "s", '*' for a width or precision). "%%" takes none. False
// for a format that ends inside a conversion.
inline bool formatArguments(const char* format, std::string* signature)
{
    signature->clear();
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::string_view("-+ #0'").find(*p) != std::string_view::npos)
            ++p;
        auto number = [&] {
            if (*p == '*') {
                signature->append("*,");
                ++p;
                return;
            }
            while (*p >= '0' && *p <= '9')
                ++p;
        };
        number();
        if (*p == '.') {
            ++p;
            number();
        }
        std::string length;
        while (*p && std::string_view("hljztLq").find(*p) != std::string_view::npos)
            length += *p++;
        if (!*p)
            return false;
        signature->append(length).append(1, *p).append(",");
    }
    return true;
}

// True when both formats are whole and take the same arguments in the same order.
inline bool sameFormatArguments(const char* original, const char* translated)
{
    std::string a;
    std::string b;
    return formatArguments(original, &a) && formatArguments(translated, &b) && a == b;
}

} // namespace qb::abi
