// SPDX-License-Identifier: MIT
#include "module_info.h"

#include <cstring>

namespace {

constexpr char brandWord[] = "Quillbarrow";
constexpr char productText[] = "MPEG-1/2 Audio Encoder Configuration Module";
constexpr char versionText[] = QB_VERSION_TEXT; // the project's version, from the build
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
        return MPA_RESULT_FAILED;
    switch (code) {
    case MPA_INFO_NAME: {
        char name[64];
        std::size_t at = 0;
        std::memcpy(name + at, brandWord, sizeof(brandWord) - 1);
        at += sizeof(brandWord) - 1;
        name[at++] = ' ';
        std::memcpy(name + at, productText, sizeof(productText) - 1);
        at += sizeof(productText) - 1;
        copyText(buffer, name, at);
        return MPA_RESULT_OK;
    }
    case MPA_INFO_INT0:
    case MPA_INFO_INT1: {
        const int32_t value = code == MPA_INFO_INT0 ? 0 : 1;
        std::memcpy(buffer, &value, sizeof value);
        return MPA_RESULT_OK;
    }
    case MPA_INFO_VERSION:
        copyText(buffer, versionText, sizeof(versionText) - 1);
        return MPA_RESULT_OK;
    case MPA_INFO_PLATFORM:
        copyText(buffer, platformText, sizeof(platformText) - 1);
        return MPA_RESULT_OK;
    default:
        return MPA_RESULT_FAILED;
    }
}
