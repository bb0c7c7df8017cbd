// SPDX-License-Identifier: MIT
// Writes big-endian bit fields into a frame buffer of fixed size; never past its end.
#ifndef QB_MPA_DSP_BIT_WRITER_H
#define QB_MPA_DSP_BIT_WRITER_H

#include <cstdint>
#include <cstring>

namespace qb_dsp {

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
        for (int i = bits - 1; i >= 0; --i) {
            if (pos_ >= capacityBits_) {
                overrun_ = true;
                return;
            }
            if ((value >> i) & 1u)
                data_[pos_ >> 3] |= static_cast<uint8_t>(0x80u >> (pos_ & 7));
            ++pos_;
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

} // namespace qb_dsp

#endif // QB_MPA_DSP_BIT_WRITER_H
