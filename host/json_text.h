// SPDX-License-Identifier: MIT
// A string as a JSON string literal (RFC 8259): quotes, backslashes and control characters
// escaped; bytes of 0x80 and above are passed through (the texts are UTF-8).
#pragma once

#include <cstdio>
#include <string>

inline std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
