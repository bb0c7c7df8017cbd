// SPDX-License-Identifier: MIT
// MXF files: a partition pack key within the run-in, then KLV triplets; the values of the first
// sound essence element's track are scanned for MPEG audio frames.
#include <algorithm>
#include <cstring>

#include "containers.h"

namespace qb::mpegin {

namespace {

// SMPTE 377M 7.1: partition pack key 06.0E.2B.34.02.05.01.01.0D.01.02.01.01.kk.ss.00 (kk 02
// header, 03 body, 04 footer partition).
constexpr uint8_t kPartitionKeyPrefix[] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01,
                                           0x01, 0x0D, 0x01, 0x02, 0x01, 0x01};
// SMPTE 379M 7.1: generic container essence element key 06.0E.2B.34.01.02.01.01.0D.01.03.01...
constexpr uint8_t kEssenceElementPrefix[] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02,
                                             0x01, 0x01, 0x0D, 0x01, 0x03, 0x01};
// Item types in byte 12 of an essence element key (SMPTE 379M Table 2; SMPTE 386M for the
// content package): sound items of the content package and of the generic container.
constexpr size_t kItemTypeByte = 12;
constexpr uint8_t kItemCpSound = 0x06;
constexpr uint8_t kItemGcSound = 0x16;
constexpr size_t kKeyBytes = 16;
constexpr size_t kRunInLimit = 64 * 1024; // SMPTE 377M 5.5: run-in of less than 64 KiB
constexpr size_t kMaxBerBytes = 8;

size_t findPartitionKey(const std::vector<uint8_t>& d)
{
    const size_t limit = std::min(d.size(), kRunInLimit + kKeyBytes);
    for (size_t i = 0; i + kKeyBytes <= limit; ++i)
        if (std::memcmp(d.data() + i, kPartitionKeyPrefix, sizeof kPartitionKeyPrefix) == 0 &&
            d[i + 13] >= 0x02 && d[i + 13] <= 0x04)
            return i;
    return SIZE_MAX;
}

// BER length at pos (SMPTE 336M 3.3); false when malformed or cut off.
bool berLength(const std::vector<uint8_t>& d, size_t& pos, uint64_t& length)
{
    if (pos >= d.size())
        return false;
    const uint8_t b = d[pos++];
    if (b < 0x80) {
        length = b;
        return true;
    }
    const size_t n = b & 0x7F;
    if (n == 0 || n > kMaxBerBytes || d.size() - pos < n)
        return false;
    length = 0;
    for (size_t i = 0; i < n; ++i)
        length = (length << 8) | d[pos++];
    return true;
}

} // namespace

bool parseMxf(ParseContext& ctx, Probe& probe)
{
    probe.container = kContainerMxf;
    const std::vector<uint8_t>& d = ctx.source.head(kHeadMax);
    const size_t start = findPartitionKey(d);
    if (start == SIZE_MAX)
        return false;
    probe.recognised = true;
    Payload payload;
    // The first sound element chooses the track; later elements must carry the same key.
    const uint8_t* track = nullptr;
    bool cut = false;
    size_t pos = start;
    while (d.size() - pos >= kKeyBytes) {
        const size_t key = pos;
        pos += kKeyBytes;
        uint64_t length = 0;
        if (!berLength(d, pos, length)) {
            cut = true;
            break;
        }
        const size_t avail = d.size() - pos;
        const size_t take = length > avail ? avail : size_t(length);
        const uint8_t* k = d.data() + key;
        if (track == nullptr &&
            std::memcmp(k, kEssenceElementPrefix, sizeof kEssenceElementPrefix) == 0 &&
            (k[kItemTypeByte] == kItemCpSound || k[kItemTypeByte] == kItemGcSound))
            track = k;
        if (track != nullptr && std::memcmp(k, track, kKeyBytes) == 0)
            payload.append(d.data() + pos, take, pos);
        if (length > avail) {
            cut = true;
            break;
        }
        pos += take;
        if (payload.size() >= kPayloadWanted) {
            cut = true;
            break;
        }
    }
    if (payload.size() == 0) {
        // No sound element found in the head: scan everything after the partition key.
        Payload whole;
        whole.append(d.data() + start, d.size() - start, start);
        return lockPayload(whole, ctx.source.isEnd(d.size()), probe);
    }
    return lockPayload(payload, !cut && ctx.source.isEnd(d.size()), probe);
}

} // namespace qb::mpegin
