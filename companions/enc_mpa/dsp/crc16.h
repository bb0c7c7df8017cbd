// SPDX-License-Identifier: MIT
// The frame check word of ISO/IEC 11172-3 2.4.3.1: CRC-16 with the generator
// x^16 + x^15 + x^2 + 1 (0x8005), register preset to all ones, over bit fields in stream order.
#ifndef QB_MPA_DSP_CRC16_H
#define QB_MPA_DSP_CRC16_H

#include <cstdint>

namespace qb::dsp {

class Crc16
{
public:
    // Shifts in the low `bits` bits of value, most significant first.
    void add(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            const bool in = ((value >> i) & 1u) != 0;
            const bool top = (crc_ & 0x8000u) != 0;
            crc_ = static_cast<uint16_t>(crc_ << 1);
            if (in != top)
                crc_ ^= 0x8005u;
        }
    }
    uint16_t value() const { return crc_; }

private:
    uint16_t crc_ = 0xFFFFu;
};

} // namespace qb::dsp

#endif // QB_MPA_DSP_CRC16_H
