// SPDX-License-Identifier: MIT
// Temporary names beside a file, the same on every system.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_save.h"
#include "qb_result.h"

namespace qb::files {

namespace {

constexpr int kTempTailLength = 6;
const char* const kTempTailCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
const char* const kTempTailAnyCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

} // namespace

int stemLength(const char* name)
{
    std::size_t length = 0;
    while (length <= kStemRoom && name[length])
        ++length;
    if (length <= kStemRoom)
        return static_cast<int>(length);
    // name[kStemRoom] is the first byte left out: when it continues a character, that
    // character's first bytes go too.
    length = kStemRoom;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    return static_cast<int>(length);
}

int32_t temporaryName(const char* name, char* out, std::size_t room)
{
    // One counter for every thread, drawn atomically, written in base 36: two calls of one
    // process never get the same name (for 36^6 calls). It starts at a point taken from the clock,
    // so that a later process with the same id rarely meets names an earlier one left.
    static std::atomic<uint64_t> next{[] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
        const auto nanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count();
        return static_cast<uint64_t>(nanoseconds) * 2654435761u +
               static_cast<uint64_t>(seconds.count());
    }()};
    uint64_t bits = next.fetch_add(1, std::memory_order_relaxed);
    char tail[kTempTailLength + 1];
    for (int i = 0; i < kTempTailLength; ++i) {
        tail[i] = kTempTailCharacters[bits % 36];
        bits /= 36;
    }
    tail[kTempTailLength] = '\0';
    const int length =
        std::snprintf(out, room, ".%.*s.%ld.%s", stemLength(name), name, currentProcessId(), tail);
    return length > 0 && static_cast<std::size_t>(length) < room ? kResultOk : kResultFailed;
}

void temporaryNamePrefix(const char* name, char (&out)[kTemporaryPrefixRoom])
{
    std::snprintf(out, sizeof out, ".%.*s.", stemLength(name), name);
}

int32_t isTemporaryNameOf(const char* entry, const char* name, long* pid)
{
    char prefix[kTemporaryPrefixRoom];
    temporaryNamePrefix(name, prefix);
    const std::size_t prefixLength = std::strlen(prefix);
    if (std::strncmp(entry, prefix, prefixLength) != 0)
        return 0;
    // "<pid>." and six characters after the prefix, and nothing else.
    const char* p = entry + prefixLength;
    const std::size_t digits = std::strspn(p, "0123456789");
    if (digits == 0 || digits > 9 || p[digits] != '.')
        return 0;
    const char* tail = p + digits + 1;
    if (std::strlen(tail) != kTempTailLength ||
        std::strspn(tail, kTempTailAnyCharacters) != kTempTailLength)
        return 0;
    *pid = std::strtol(p, nullptr, 10);
    return *pid > 0 ? 1 : 0;
}

} // namespace qb::files
