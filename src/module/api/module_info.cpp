// SPDX-License-Identifier: MIT
#include "module_info.h"

#include <cstring>

namespace {

constexpr char brandWord[] = "Quillbarrow";
constexpr char productText[] = "MPEG-1/2 Audio Encoder Configuration Module";
constexpr char versionText[] = "8.5.0.14577";
constexpr char platformText[] = "QBPLATFORM_X64";

static_assert(sizeof(brandWord) - 1 + 1 + sizeof(productText) - 1 == 55, "module name length");

void copyText(void* buffer, const char* text, std::size_t length)
{
    std::memcpy(buffer, text, length);
}

} // namespace

int32_t MPAConfigInfo(int32_t code, void* buffer)
{
    if (!buffer)
        return 1;
    switch (code) {
    case 1: {
        char name[64];
        std::size_t at = 0;
        std::memcpy(name + at, brandWord, sizeof(brandWord) - 1);
        at += sizeof(brandWord) - 1;
        name[at++] = ' ';
        std::memcpy(name + at, productText, sizeof(productText) - 1);
        at += sizeof(productText) - 1;
        copyText(buffer, name, at);
        return 0;
    }
    case 2:
    case 3: {
        const int32_t value = code == 2 ? 0 : 1;
        std::memcpy(buffer, &value, sizeof value);
        return 0;
    }
    case 4:
        copyText(buffer, versionText, sizeof(versionText) - 1);
        return 0;
    case 5:
        copyText(buffer, platformText, sizeof(platformText) - 1);
        return 0;
    default:
        return 1;
    }
}
