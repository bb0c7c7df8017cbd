// SPDX-License-Identifier: MIT
// Writes big-endian bit fields into a frame buffer of fixed size; never past its end.
#ifndef QB_MPA_DSP_BIT_WRITER_H
#define QB_MPA_DSP_BIT_WRITER_H

#include <cstdint>
#include <cstring>

namespace qb::dsp {

class BitWriter
{
public:
    BitWriter(uint8_t* data, int32_t bytes) : data_(data), capacityBits_(int64_t{bytes} * 8)
    {
        std::memset(data, 0, static_cast<size_t>(bytes));
    }

    // The low `bits` bits of value (bits 0..32). Bits beyond the buffer are dropped and
    // remembered as an overrun.
    void put(uint32_t value, int bits)
    {
        if (bits <= 0)
            return;
        uint64_t v = value & (bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1));
        if (pos_ + bits > capacityBits_) {
            // Only the leading bits that still fit are written.
            overrun_ = true;
            const int fit = static_cast<int>(capacityBits_ - pos_);
            if (fit <= 0)
                return;
            v >>= bits - fit;
            bits = fit;
        }
        while (bits > 0) {
            const int room = 8 - static_cast<int>(pos_ & 7);
            const int take = bits < room ? bits : room;
            const uint32_t chunk = static_cast<uint32_t>(v >> (bits - take)) & ((1u << take) - 1);
            data_[pos_ >> 3] |= static_cast<uint8_t>(chunk << (room - take));
            pos_ += take;
            bits -= take;
        }
    }

    int64_t position() const { return pos_; }
    bool overrun() const { return overrun_; }

private:
    uint8_t* data_;
    int64_t capacityBits_;
    int64_t pos_ = 0;
    bool overrun_ = false;
};

} // namespace qb::dsp

#endif // QB_MPA_DSP_BIT_WRITER_H
