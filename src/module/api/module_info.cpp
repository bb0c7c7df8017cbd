// SPDX-License-Identifier: MIT
#include "module_info.h"

#include <cstring>

namespace {

// Answers information queries from fixed texts and two integers. MPAConfigInfo picks the item by
// its code and copies it into the caller's buffer; no size is passed, so the caller must have room
// for the whole item.
constexpr char kBrandWord[] = "Quillbarrow";
constexpr char kProductText[] = "MPEG-1/2 Audio Encoder Configuration Module";
constexpr char kVersionText[] = QB_VERSION_TEXT; // the project's version, from the build
constexpr char kPlatformText[] = "QBPLATFORM_X64";

// Each sizeof counts a terminating zero, hence the - 1: 11 characters, the space and 43 characters
// make 55, which fits the 64 of the array that the name is joined in.
static_assert(sizeof(kBrandWord) - 1 + 1 + sizeof(kProductText) - 1 == 55, "module name length");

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
        std::memcpy(name + at, kBrandWord, sizeof(kBrandWord) - 1);
        at += sizeof(kBrandWord) - 1;
        name[at++] = ' ';
        std::memcpy(name + at, kProductText, sizeof(kProductText) - 1);
        at += sizeof(kProductText) - 1;
        copyText(buffer, name, at);
        return MPA_RESULT_OK;
    }
    case MPA_INFO_INT0:
    case MPA_INFO_INT1: {
        const int32_t value = code == MPA_INFO_INT0 ? 0 : 1;
        // Copied as bytes, so buffer needs no int32_t alignment.
        std::memcpy(buffer, &value, sizeof value);
        return MPA_RESULT_OK;
    }
    case MPA_INFO_VERSION:
        copyText(buffer, kVersionText, sizeof(kVersionText) - 1);
        return MPA_RESULT_OK;
    case MPA_INFO_PLATFORM:
        copyText(buffer, kPlatformText, sizeof(kPlatformText) - 1);
        return MPA_RESULT_OK;
    default:
        return MPA_RESULT_FAILED;
    }
}
