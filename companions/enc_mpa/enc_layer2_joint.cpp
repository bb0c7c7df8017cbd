// SPDX-License-Identifier: MIT
#include "enc_layer2_joint.h"

#include <algorithm>
#include <cmath>

#include "dsp/bit_writer.h"
#include "dsp/crc16.h"
#include "dsp/layer2_tables.h"
#include "dsp/mpa_tables.h"
#include "enc_tables.h"
#include "qb_enc_mpa.h"

namespace qb_enc {
namespace {

using qb_dsp::Layer2AllocationTable;
using qb_dsp::Layer2Quantiser;

// Turns a plain stereo Layer II frame into a joint stereo one in place. keepJointStereo parses the
// whole frame into a Frame, recodes the subbands from kBound up, lowers allocations until the bits
// fit and only then writes over the same buffer, so an error return leaves the caller's bytes as
// they were. Frame is the state these steps share: where an allocation is 0, the scale factors and
// codes beside it mean nothing. After makeIntensity, channel 0's codes serve both channels from
// kBound up. parseStereo, bitsOf and write must agree on the same fields.
constexpr int kBound = 16;
// Goes into the two header bits below the mode; it has to change together with kBound, since a
// decoder takes the bound from the header alone.
constexpr int kModeExtension = 3; // bound 16
constexpr int kGranules = 12;     // groups of three samples per subband and frame
constexpr int kSamples = 36;

// Reads bits from the most significant end of each byte. Running past the end sets a flag that
// stays set and yields 0, so a parser can read on without a check per field and ask overrun() once
// at the end.
class BitReader
{
public:
    BitReader(const uint8_t* data, int32_t bytes) : data_(data), bits_(int64_t{bytes} * 8) {}
    uint32_t get(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= bits_) {
                overrun_ = true;
                return 0;
            }
            v = (v << 1) | ((data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u);
            ++pos_;
        }
        return v;
    }
    bool overrun() const { return overrun_; }

private:
    const uint8_t* data_;
    int64_t bits_;
    int64_t pos_ = 0;
    bool overrun_ = false;
};

// One parsed frame, indexed by channel, then subband. It is not cleared on creation: entries at or
// above the table's subband count, and the scale factors and codes of unallocated subbands, are
// never set by the parser.
struct Frame
{
    uint32_t header;
    bool crc;
    uint16_t crcWord;
    int alloc[2][32];
    int scfsi[2][32];
    int scf[2][32][3];
    int code[2][32][kSamples];
};

// Null stands for "no samples coded", either because the allocation is 0 or because the table has
// no class for it. parseStereo uses the second case to refuse a frame whose allocation is not 0.
const Layer2Quantiser* quantiserOf(const Layer2AllocationTable& t, int sb, int a)
{
    if (a <= 0)
        return nullptr;
    const int c = t.classOf[sb][a];
    return c < 0 ? nullptr : &qb_dsp::kLayer2Quantisers[c];
}

// The CRC of 2.4.3.1 over the header's last 16 bits, the allocation and the scfsi.
uint16_t crcOf(const Frame& f, const Layer2AllocationTable& t, int bound)
{
    qb_dsp::Crc16 crc;
    crc.add(f.header & 0xFFFFu, 16);
    for (int sb = 0; sb < t.subbands; ++sb) {
        // From the bound up the stream holds one allocation for both channels, so it enters the
        // CRC once. The parser passes the subband count as the bound, as plain stereo shares
        // nothing; write passes kBound.
        for (int ch = 0; ch < (sb < bound ? 2 : 1); ++ch)
            crc.add(static_cast<uint32_t>(f.alloc[ch][sb]), t.nbal[sb]);
    }
    for (int sb = 0; sb < t.subbands; ++sb) {
        for (int ch = 0; ch < 2; ++ch) {
            if (f.alloc[ch][sb] != 0)
                crc.add(static_cast<uint32_t>(f.scfsi[ch][sb]), 2);
        }
    }
    return crc.value();
}

// Reads the fields in stream order: header, CRC, allocations, scfsi, scale factors, samples. Each
// stage needs the one before it, because the allocation decides which later fields exist and how
// wide they are.
bool parseStereo(const uint8_t* data, int32_t bytes, const Layer2AllocationTable& t, Frame& f)
{
    BitReader r(data, bytes);
    f.header = r.get(32);
    // A protection bit of 0 means that a CRC word follows the header.
    f.crc = ((f.header >> 16) & 1u) == 0;
    f.crcWord = f.crc ? static_cast<uint16_t>(r.get(16)) : 0;
    for (int sb = 0; sb < t.subbands; ++sb) {
        for (int ch = 0; ch < 2; ++ch) {
            f.alloc[ch][sb] = static_cast<int>(r.get(t.nbal[sb]));
            if (f.alloc[ch][sb] != 0 && !quantiserOf(t, sb, f.alloc[ch][sb]))
                return false;
        }
    }
    for (int sb = 0; sb < t.subbands; ++sb) {
        for (int ch = 0; ch < 2; ++ch)
            f.scfsi[ch][sb] = f.alloc[ch][sb] != 0 ? static_cast<int>(r.get(2)) : 0;
    }
    for (int sb = 0; sb < t.subbands; ++sb) {
        for (int ch = 0; ch < 2; ++ch) {
            if (f.alloc[ch][sb] == 0)
                continue;
            int* s = f.scf[ch][sb];
            // scfsi tells which of the three scale factors are sent: 0 sends all, 1 shares the
            // first between parts 0 and 1, 2 sends one for all, 3 shares the second between parts
            // 1 and 2. All three slots are filled, so later code can index by part.
            switch (f.scfsi[ch][sb]) {
            case 0:
                s[0] = r.get(6), s[1] = r.get(6), s[2] = r.get(6);
                break;
            case 1:
                s[0] = s[1] = r.get(6), s[2] = r.get(6);
                break;
            case 2:
                s[0] = s[1] = s[2] = r.get(6);
                break;
            default:
                s[0] = r.get(6), s[1] = s[2] = r.get(6);
                break;
            }
        }
    }
    for (int gr = 0; gr < kGranules; ++gr) {
        for (int sb = 0; sb < t.subbands; ++sb) {
            for (int ch = 0; ch < 2; ++ch) {
                const Layer2Quantiser* q = quantiserOf(t, sb, f.alloc[ch][sb]);
                if (!q)
                    continue;
                int* c = f.code[ch][sb] + 3 * gr;
                if (q->grouped) {
                    uint32_t w = r.get(q->bits);
                    for (int j = 0; j < 3; ++j) {
                        // Three codes travel as one number in base levels, first code lowest. With
                        // 3 levels, 11 gives 11 % 3 = 2, then 3 % 3 = 0, then 1.
                        c[j] = static_cast<int>(w % static_cast<uint32_t>(q->levels));
                        w /= static_cast<uint32_t>(q->levels);
                    }
                } else {
                    for (int j = 0; j < 3; ++j)
                        c[j] = static_cast<int>(r.get(q->bits));
                }
            }
        }
    }
    // An overrun is judged only here. The CRC is computed from the parsed fields rather than the
    // raw bytes, so it also confirms that they were read from the right places.
    return !r.overrun() && (!f.crc || crcOf(f, t, t.subbands) == f.crcWord);
}

int sampleBits(const Layer2Quantiser* q)
{
    // A grouped class spends its bits once per three samples, others once per sample: 5 bits
    // grouped cost 12 * 5 = 60, 4 bits ungrouped 12 * 12 = 144.
    return q ? kGranules * (q->grouped ? q->bits : 3 * q->bits) : 0;
}

int scaleBits(int scfsi)
{
    return scfsi == 0 ? 18 : (scfsi == 2 ? 6 : 12);
}

// Size of the frame as write would lay it out with the bound at kBound. Scale factors count for
// both channels everywhere, samples and allocation once from the bound up. A frame can therefore
// grow: where one channel was silent, joining adds 2 + 6 bits for its scfsi and scale factor.
int64_t bitsOf(const Frame& f, const Layer2AllocationTable& t)
{
    int64_t bits = 32 + (f.crc ? 16 : 0);
    for (int sb = 0; sb < t.subbands; ++sb) {
        const int fields = sb < kBound ? 2 : 1;
        bits += fields * t.nbal[sb];
        for (int ch = 0; ch < 2; ++ch) {
            if (f.alloc[ch][sb] != 0)
                bits += 2 + scaleBits(f.scfsi[ch][sb]);
        }
        for (int ch = 0; ch < fields; ++ch)
            bits += sampleBits(quantiserOf(t, sb, f.alloc[ch][sb]));
    }
    return bits;
}

// Codes subbands from the bound up as intensity stereo (samples in channel 0's codes).
void makeIntensity(Frame& f, const Layer2AllocationTable& t)
{
    const float* sf = qb_dsp::scaleFactors();
    for (int sb = kBound; sb < t.subbands; ++sb) {
        float x[2][kSamples];
        for (int ch = 0; ch < 2; ++ch) {
            const Layer2Quantiser* q = quantiserOf(t, sb, f.alloc[ch][sb]);
            for (int i = 0; i < kSamples; ++i) {
                if (!q) {
                    x[ch][i] = 0.0f;
                    continue;
                }
                // Maps codes evenly around zero: with 15 levels, code 7 gives 0 and code 14 gives
                // (28 - 14) / 15 = 0.93.
                const float v = (2.0f * f.code[ch][sb][i] - (q->levels - 1)) / q->levels;
                // Each scale factor covers 12 consecutive samples, so i / 12 picks part 0, 1 or 2.
                x[ch][i] = v * sf[f.scf[ch][sb][i / kGranules]];
            }
        }
        const int a = std::max(f.alloc[0][sb], f.alloc[1][sb]);
        double e[2] = {0.0, 0.0}, em = 0.0;
        float m[kSamples], peak = 0.0f;
        for (int i = 0; i < kSamples; ++i) {
            m[i] = 0.5f * (x[0][i] + x[1][i]);
            e[0] += double{x[0][i]} * x[0][i];
            e[1] += double{x[1][i]} * x[1][i];
            em += double{m[i]} * m[i];
            peak = std::max(peak, std::fabs(m[i]));
        }
        // A mix that is zero throughout gets allocation 0, which also keeps em from being a zero
        // divisor below.
        f.alloc[0][sb] = f.alloc[1][sb] = (em > 0.0 ? a : 0);
        if (f.alloc[0][sb] == 0)
            continue;
        const int mIndex = qb_dsp::scaleFactorIndex(peak);
        const Layer2Quantiser* q = quantiserOf(t, sb, a);
        for (int i = 0; i < kSamples; ++i) {
            const float n = m[i] / sf[mIndex];
            const long c = std::lround((n * q->levels + (q->levels - 1)) * 0.5f);
            f.code[0][sb][i] = static_cast<int>(std::clamp(c, 0L, long{q->levels - 1}));
        }
        for (int ch = 0; ch < 2; ++ch) {
            // A decoder multiplies the shared samples by each channel's own factor, so sqrt(e /
            // em) restores that channel's energy. With right silent, m is half of left, em a
            // quarter of e[0], and left's factor twice sf[mIndex].
            const float scale = static_cast<float>(sf[mIndex] * std::sqrt(e[ch] / em));
            // A silent channel has no logarithmic step to match, so it takes 62, the last and
            // smallest scale factor.
            const int index = scale > 0.0f ? qb_dsp::scaleFactorIndex(scale) : 62;
            f.scfsi[ch][sb] = 2;
            f.scf[ch][sb][0] = f.scf[ch][sb][1] = f.scf[ch][sb][2] = index;
        }
    }
}

void write(const Frame& f, const Layer2AllocationTable& t, uint8_t* data, int32_t bytes)
{
    qb_dsp::BitWriter w(data, bytes);
    w.put(f.header, 32);
    if (f.crc)
        w.put(crcOf(f, t, kBound), 16);
    for (int sb = 0; sb < t.subbands; ++sb) {
        for (int ch = 0; ch < (sb < kBound ? 2 : 1); ++ch)
            w.put(static_cast<uint32_t>(f.alloc[ch][sb]), t.nbal[sb]);
    }
    for (int sb = 0; sb < t.subbands; ++sb) {
        for (int ch = 0; ch < 2; ++ch) {
            if (f.alloc[ch][sb] != 0)
                w.put(static_cast<uint32_t>(f.scfsi[ch][sb]), 2);
        }
    }
    for (int sb = 0; sb < t.subbands; ++sb) {
        for (int ch = 0; ch < 2; ++ch) {
            if (f.alloc[ch][sb] == 0)
                continue;
            const int* s = f.scf[ch][sb];
            switch (f.scfsi[ch][sb]) {
            case 0:
                w.put(s[0], 6), w.put(s[1], 6), w.put(s[2], 6);
                break;
            case 1:
                w.put(s[0], 6), w.put(s[2], 6);
                break;
            case 2:
                w.put(s[0], 6);
                break;
            default:
                w.put(s[0], 6), w.put(s[1], 6);
                break;
            }
        }
    }
    for (int gr = 0; gr < kGranules; ++gr) {
        for (int sb = 0; sb < t.subbands; ++sb) {
            for (int ch = 0; ch < (sb < kBound ? 2 : 1); ++ch) {
                const Layer2Quantiser* q = quantiserOf(t, sb, f.alloc[ch][sb]);
                if (!q)
                    continue;
                const int* c = f.code[ch][sb] + 3 * gr;
                // Inverse of the split in parseStereo: codes 2, 0, 1 at 3 levels give 2 + 3 * (0 +
                // 3 * 1) = 11.
                if (q->grouped)
                    w.put(static_cast<uint32_t>(c[0] + q->levels * (c[1] + q->levels * c[2])),
                          q->bits);
                else
                    w.put(c[0], q->bits), w.put(c[1], q->bits), w.put(c[2], q->bits);
            }
        }
    }
}

} // namespace

int32_t keepJointStereo(uint8_t* frame, int32_t bytes, int32_t frequency)
{
    if (frame == nullptr || bytes < 4)
        return MPA_ENC_ERR_INTERNAL;
    const uint32_t header = (uint32_t{frame[0]} << 24) | (uint32_t{frame[1]} << 16) |
                            (uint32_t{frame[2]} << 8) | frame[3];
    // Mono, dual channel and frames already in joint stereo pass through unchanged.
    if (((header >> 6) & 3u) != ModeStereo)
        return bytes;
    const int32_t kbps = bitrateKbps(2, static_cast<int32_t>((header >> 12) & 15u), frequency);
    if (kbps == 0)
        return MPA_ENC_ERR_INTERNAL;
    // The allocation table depends on the bitrate per channel, so 192 kbit/s looks up 96.
    const Layer2AllocationTable& t = qb_dsp::layer2AllocationTable(frequency, kbps / 2);
    Frame f;
    if (!parseStereo(frame, bytes, t, f))
        return MPA_ENC_ERR_INTERNAL;
    f.header = (header & ~0xF0u) | (uint32_t{ModeJointStereo} << 6) | (kModeExtension << 4);
    makeIntensity(f, t);
    // Fit the frame: step the highest intensity allocations down until it does.
    while (bitsOf(f, t) > int64_t{bytes} * 8) {
        int top = -1;
        for (int sb = t.subbands - 1; sb >= kBound; --sb) {
            // The strict comparison while walking downwards lets the highest subband win a tie.
            if (f.alloc[0][sb] > 0 && (top < 0 || f.alloc[0][sb] > f.alloc[0][top]))
                top = sb;
        }
        // Each pass lowers one allocation by one, so the loop ends: either the frame fits or
        // nothing is left to lower.
        if (top < 0)
            return MPA_ENC_ERR_INTERNAL;
        // Requantise the intensity codes to the next coarser class: fewer levels, same scale.
        const Layer2Quantiser* from = quantiserOf(t, top, f.alloc[0][top]);
        const int a = f.alloc[0][top] - 1;
        f.alloc[0][top] = f.alloc[1][top] = a;
        const Layer2Quantiser* to = quantiserOf(t, top, a);
        // At allocation 0 there is no quantiser and the codes are left alone, as write skips the
        // subband.
        for (int i = 0; i < kSamples && to; ++i) {
            // v is a fraction of the scale factor, whatever the number of levels, so the scale
            // factors stay valid. From 7 levels to 5, code 6 becomes 0.857 and then 4.14, rounded
            // to 4, the top code again.
            const float v = (2.0f * f.code[0][top][i] - (from->levels - 1)) / from->levels;
            const long c = std::lround((v * to->levels + (to->levels - 1)) * 0.5f);
            f.code[0][top][i] = static_cast<int>(std::clamp(c, 0L, long{to->levels - 1}));
        }
    }
    write(f, t, frame, bytes);
    return bytes;
}

} // namespace qb_enc
