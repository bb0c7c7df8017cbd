// SPDX-License-Identifier: MIT
// A bounded big-endian reader over a (pointer, end) span. Every read checks the bytes left and
// fails, leaving the position where it was, when the span would be overrun.
#ifndef QB_MPEGIN_BYTE_READER_H
#define QB_MPEGIN_BYTE_READER_H

#include <cstddef>
#include <cstdint>

namespace qb::mpegin {

class ByteReader
{
public:
    ByteReader() = default;
    ByteReader(const uint8_t* begin, const uint8_t* end)
        : pos_(begin), end_(end < begin ? begin : end)
    {
    }
    ByteReader(const uint8_t* begin, size_t size) : ByteReader(begin, begin + size) {}

    size_t remaining() const { return size_t(end_ - pos_); }
    const uint8_t* pos() const { return pos_; }
    const uint8_t* end() const { return end_; }

    bool skip(size_t n)
    {
        if (n > remaining())
            return false;
        pos_ += n;
        return true;
    }
    bool u8(uint8_t& v)
    {
        if (remaining() < 1)
            return false;
        v = *pos_++;
        return true;
    }
    bool be16(uint16_t& v) { return be(v, 2); }
    bool be24(uint32_t& v) { return be(v, 3); }
    bool be32(uint32_t& v) { return be(v, 4); }
    bool be64(uint64_t& v) { return be(v, 8); }
    bool peek8(uint8_t& v) const
    {
        if (remaining() < 1)
            return false;
        v = *pos_;
        return true;
    }
    // Hands out the next n bytes as a reader of their own and moves past them.
    bool sub(size_t n, ByteReader& out)
    {
        if (n > remaining())
            return false;
        out = ByteReader(pos_, pos_ + n);
        pos_ += n;
        return true;
    }

private:
    template <typename T> bool be(T& v, size_t n)
    {
        if (remaining() < n)
            return false;
        T x = 0;
        for (size_t i = 0; i < n; ++i)
            x = T(x << 8) | T(pos_[i]);
        pos_ += n;
        v = x;
        return true;
    }

    const uint8_t* pos_ = nullptr;
    const uint8_t* end_ = nullptr;
};

} // namespace qb::mpegin

#endif
