// SPDX-License-Identifier: MIT
// Layer I encoder of ISO/IEC 11172-3 (2.4.1, 2.4.2, Annex C.1) and, at 16, 22.05 and 24 kHz,
// ISO/IEC 13818-3: 384 samples per frame through the analysis filterbank, one scale factor per
// subband and channel, an allocation driven by the psychoacoustic model, uniform quantisers.
//
// Bit allocation: the subband (and channel) of the smallest mask-to-noise ratio
// (SNR of its quantiser - SMR) gets the next step while the frame has bits for it, until no step
// fits; once every field is 3 dB above its mask, the MNR is weighed by the subband's share of
// critical bands (see priority). A field whose quantisation noise lies below an absolute floor
// (kNoiseFloorDb) takes no more steps, whatever the model's mask. Dual channel shares the frame's
// bits between the channels like stereo.
// Joint stereo is chosen frame by frame (ISO/IEC 11172-3 2.4.2.3 allows plain stereo frames in a
// joint stereo stream): a frame in which every subband of both channels can reach its SMR with
// the frame's bits is written as plain stereo. Only where the bits run short are the subbands
// from a bound up coded as intensity stereo: one allocation and one set of samples (of
// (L + R) / 2) with a scale factor per channel that keeps each channel's energy. The bound is the
// highest of 16, 12, 8, 4 (the fewest intensity subbands) at which every subband reaches its SMR,
// 4 when none does. The second frame of a stream takes the first one's mode (see encodeFrame).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "dsp/analysis_filterbank.h"
#include "dsp/bit_writer.h"
#include "dsp/crc16.h"
#include "dsp/mpa_tables.h"
#include "dsp/psycho.h"
#include "enc_backend.h"
#include "enc_tables.h"
#include "qb_enc_mpa.h"

namespace qb::enc {
namespace {

using qb::dsp::kSubbands;

constexpr int kFrameSamples = 384;
constexpr int kBlocks = 12;     // subband samples per subband and frame
constexpr int kPsyLength = 512; // the model's window
// The model looks at 512 samples centred on the frame's subband samples: those lag the input by
// the filterbank's delay (256 - 16 samples, the window's centre against the matrix's phase).
constexpr int kPsyHistory = kPsyLength + kFrameSamples;
constexpr int kPsyStart = kPsyHistory - kFrameSamples / 2 - (256 - 16) - kPsyLength / 2;
static_assert(kPsyStart >= 0 && kPsyStart + kPsyLength <= kPsyHistory);

constexpr int kHeaderBits = 32;
constexpr int kCrcBits = 16;
constexpr int kAllocationBits = 4;
constexpr int kScaleFactorBits = 6;

class Layer1Encoder final : public Backend
{
public:
    explicit Layer1Encoder(const EncoderParams& p)
        : p_(p), channels_(p.channels), psy_{qb::dsp::PsychoModel(p.psychModel, p.frequency,
                                                                  p.kbps / p.channels),
                                             qb::dsp::PsychoModel(p.psychModel, p.frequency,
                                                                  p.kbps / p.channels)}
    {
        const FrameSize size = frameSize(1, p.kbps, p.frequency);
        frameBytes_ = size.bytes;
        paddingBytes_ = size.paddingBytes;
        slotRemainder_ = static_cast<int32_t>(int64_t{12000} * p.kbps % p.frequency);
        std::memset(history_, 0, sizeof history_);
        // Each subband's share of critical bands (one per Bark): the sum over its spectral lines
        // of 1 / the lines of the line's critical band. A subband below 750 Hz spans about 7
        // critical bands, one at the top a fraction of one. The allocation weighs by its square
        // root (in dB, half the share's): the full share took the top subbands' bits so far that
        // more frames had audible noise there.
        constexpr int lines = 2048;
        int bandOfLine[lines], bandLines[32] = {};
        for (int k = 0; k < lines; ++k) {
            const double hz = (k + 0.5) * p.frequency / (2.0 * lines);
            const double z =
                13.0 * std::atan(0.00076 * hz) + 3.5 * std::atan((hz / 7500.0) * (hz / 7500.0));
            bandOfLine[k] = std::min(static_cast<int>(z), 31);
            ++bandLines[bandOfLine[k]];
        }
        for (int sb = 0; sb < kSubbands; ++sb) {
            double share = 0.0;
            for (int k = sb * lines / kSubbands; k < (sb + 1) * lines / kSubbands; ++k)
                share += 1.0 / bandLines[bandOfLine[k]];
            bandShareDb_[sb] = static_cast<float>(5.0 * std::log10(share)); // the square root
        }
    }

    int32_t encodeFrame(const float* pcm, uint8_t* out, int32_t outSize) override
    {
        const bool padded = nextPadding();
        const int32_t bytes = frameBytes_ + (padded ? paddingBytes_ : 0);
        if (outSize < bytes)
            return MPA_ENC_ERR_BUFFER;
        analyse(pcm);
        int bound = kSubbands;
        int mode = p_.mode;
        int modeExtension = 0;
        const int32_t budget = bytes * 8 - kHeaderBits - (p_.crc ? kCrcBits : 0);
        if (p_.mode == ModeJointStereo) {
            bound = chooseBound(budget);
            // The second frame keeps the first one's mode: readers that lock on a stream by two
            // frames with the same header (ffmpeg's demuxer compares the mode too) would
            // otherwise pass over the first frame.
            if (frameCount_ == 1)
                bound = firstBound_ == kSubbands ? kSubbands : std::min(bound, 16);
            else if (frameCount_ == 0)
                firstBound_ = bound;
            if (bound == kSubbands) {
                mode = ModeStereo;
            } else {
                modeExtension = qb::mpa::modeExtensionForBound(bound);
                combineIntensity(bound);
            }
        }
        allocate(bound, budget);
        if (frameCount_ < 2)
            ++frameCount_;
        return write(out, bytes, padded, mode, bound, modeExtension);
    }

private:
    // The padding slot keeps the average frame length exact where 12 * bitrate / frequency is
    // no whole number of slots (44.1 and 22.05 kHz).
    bool nextPadding()
    {
        if (paddingBytes_ == 0)
            return false;
        rest_ += slotRemainder_;
        if (rest_ >= p_.frequency) {
            rest_ -= p_.frequency;
            return true;
        }
        return false;
    }

    void analyse(const float* pcm)
    {
        const float* sf = qb::dsp::scaleFactors();
        for (int ch = 0; ch < channels_; ++ch) {
            for (int b = 0; b < kBlocks; ++b)
                bank_[ch].process(pcm + (b * kSubbands) * channels_ + ch, channels_,
                                  sample_[ch][b]);
            float* h = history_[ch];
            std::memmove(h, h + kFrameSamples, sizeof(float) * (kPsyHistory - kFrameSamples));
            for (int i = 0; i < kFrameSamples; ++i)
                h[kPsyHistory - kFrameSamples + i] = pcm[i * channels_ + ch];
            float peakValue[kSubbands];
            for (int sb = 0; sb < kSubbands; ++sb) {
                float peak = 0.0f;
                for (int b = 0; b < kBlocks; ++b)
                    peak = std::max(peak, std::fabs(sample_[ch][b][sb]));
                scf_[ch][sb] = qb::dsp::scaleFactorIndex(peak);
                peakValue[sb] = sf[scf_[ch][sb]];
            }
            psy_[ch].smr(h + kPsyStart, peakValue, smr_[ch]);
        }
    }

    // The bits a subband needs to reach its SMR (allocation, scale factors, samples).
    int demandOf(int sb, bool intensity) const
    {
        int bits = 0;
        if (intensity) {
            const float target = std::max(smr_[0][sb], smr_[1][sb]);
            const int a = allocationFor(target);
            return a == 0 ? 0 : 2 * kScaleFactorBits + kBlocks * (a + 1);
        }
        for (int ch = 0; ch < channels_; ++ch) {
            const int a = allocationFor(smr_[ch][sb]);
            if (a != 0)
                bits += kScaleFactorBits + kBlocks * (a + 1);
        }
        return bits;
    }

    static int allocationFor(float smr)
    {
        for (int a = 0; a <= qb::dsp::kLayer1MaxAllocation; ++a) {
            if (qb::dsp::kLayer1Snr[a] >= smr)
                return a;
        }
        return qb::dsp::kLayer1MaxAllocation;
    }

    static int allocationFieldBits(int bound, int channels)
    {
        return kAllocationBits * (bound * channels + (kSubbands - bound));
    }

    // The bound of a joint stereo frame: 32 (plain stereo) when every subband reaches its SMR
    // without intensity, else the highest of 16, 12, 8 at which that holds, else 4.
    int chooseBound(int32_t budget) const
    {
        int32_t demand[kSubbands][2];
        for (int sb = 0; sb < kSubbands; ++sb) {
            demand[sb][0] = demandOf(sb, false);
            demand[sb][1] = demandOf(sb, true);
        }
        for (int bound = kSubbands; bound > 4; bound = bound == kSubbands ? 16 : bound - 4) {
            int32_t need = allocationFieldBits(bound, 2);
            for (int sb = 0; sb < kSubbands; ++sb)
                need += demand[sb][sb >= bound ? 1 : 0];
            if (need <= budget)
                return bound;
        }
        return 4;
    }

    // Intensity subbands: the samples of (L + R) / 2 in channel 0, and a scale factor per
    // channel that keeps the channel's energy.
    void combineIntensity(int bound)
    {
        const float* sf = qb::dsp::scaleFactors();
        for (int sb = bound; sb < kSubbands; ++sb) {
            double eL = 0.0, eR = 0.0, eM = 0.0;
            float peak = 0.0f;
            for (int b = 0; b < kBlocks; ++b) {
                const float l = sample_[0][b][sb], r = sample_[1][b][sb];
                const float m = 0.5f * (l + r);
                eL += double{l} * l;
                eR += double{r} * r;
                eM += double{m} * m;
                sample_[0][b][sb] = m;
                peak = std::max(peak, std::fabs(m));
            }
            const int mIndex = qb::dsp::scaleFactorIndex(peak);
            joint_[sb] = mIndex;
            const double mScale = sf[mIndex];
            for (int ch = 0; ch < 2; ++ch) {
                const double e = ch == 0 ? eL : eR;
                const double gain = eM > 1e-30 ? std::sqrt(e / eM) : 0.0;
                scf_[ch][sb] = qb::dsp::scaleFactorIndex(static_cast<float>(mScale * gain));
            }
        }
    }

    // The greedy allocation: the field (subband and channel, or intensity subband) of the
    // smallest MNR takes its next step while a step fits. A field whose step does not fit never
    // fits again (the bits left only shrink), so it leaves for good. Ties go to the lower
    // subband, then the lower channel.
    //
    // The fields sit in a tournament tree: leaf sb * 2 + ch holds the field's key, each inner
    // node the smaller of its two children, the root the next field. A key is the MNR as an
    // order-keeping integer above the leaf's number, so one integer comparison orders by MNR and
    // then by subband and channel, and the tree's minimum needs no branches. After a step only
    // the path from that leaf to the root is compared again (6 levels).
    static constexpr int kFields = 2 * kSubbands;
    static constexpr uint64_t kGone = ~uint64_t{0};

    static uint64_t keyOf(float mnr, int leaf)
    {
        uint32_t bits;
        mnr += 0.0f; // -0 to +0
        std::memcpy(&bits, &mnr, sizeof bits);
        // Negative floats: all bits flipped; positive ones: the sign bit set.
        bits ^= (bits & 0x80000000u) ? 0xFFFFFFFFu : 0x80000000u;
        return (uint64_t{bits} << 32) | static_cast<uint32_t>(leaf);
    }

    // The order of the allocation's steps. Up to kMaskMargin dB above the mask the smallest MNR
    // goes first, before any field that has reached it. The bits left once every field has
    // reached it go where they lower the noise-to-mask ratio summed over critical bands the
    // most: the smallest MNR less the subband's weight (bandShareDb_) in dB. Plain min-MNR
    // spends those bits on the few critical bands of the high subbands alike with the many of
    // the low ones.
    static constexpr float kMaskMargin = 3.0f;

    float priority(float mnr, int sb) const
    {
        return mnr < kMaskMargin ? mnr - 1000.0f : mnr - bandShareDb_[sb];
    }

    // The floor under which a field's quantisation noise takes no more bits, in the model's
    // units (a full-scale sine at 96 dB): 106 dB below full scale, under the threshold in quiet
    // at every frequency (whose least is about -5 dB, near 3.3 kHz) and near a 16-bit input's
    // own rounding noise in one subband (-98 dB over the whole band, 15 dB less in one of 32).
    // Without it the bits left after masking went on coding that rounding noise in silent
    // subbands, while a loud tone above 16 kHz, where the threshold in quiet climbs past 100 dB
    // and the model calls anything inaudible, got none: a sweep at 384 kbit/s came back at
    // 27 dB SNR (its frames above 18 kHz at 1 to 20 dB).
    static constexpr float kNoiseFloorDb = -10.0f;

    // The level of a field from its scale factor in the model's units: 2^(1 - i/3) at 96 dB for
    // 1.0.
    static float levelDb(int scaleFactorIndex)
    {
        constexpr float kDbPerIndex = 6.0206f / 3.0f; // 20 log10(2) / 3
        return 96.0f + 6.0206f - kDbPerIndex * static_cast<float>(scaleFactorIndex);
    }

    // The key of a field at allocation a: gone when its noise is under the floor.
    uint64_t keyAt(int leaf, int a, float smr, float level) const
    {
        const float snr = qb::dsp::kLayer1Snr[a];
        if (level - snr < kNoiseFloorDb)
            return kGone;
        return keyOf(priority(snr - smr, leaf / 2), leaf);
    }

    float smrOf(int ch, int sb, int bound) const
    {
        return sb >= bound ? std::max(smr_[0][sb], smr_[1][sb]) : smr_[ch][sb];
    }

    void allocate(int bound, int32_t budget)
    {
        std::memset(alloc_, 0, sizeof alloc_);
        int32_t left = budget - allocationFieldBits(bound, channels_);
        float smr[kFields], level[kFields];
        uint64_t tree[2 * kFields]; // tree[1] the root, tree[kFields + leaf] the leaves
        for (int sb = 0; sb < kSubbands; ++sb) {
            const int fields = sb >= bound ? 1 : channels_;
            for (int ch = 0; ch < 2; ++ch) {
                const int leaf = sb * 2 + ch;
                smr[leaf] = smrOf(ch, sb, bound);
                // An intensity field's noise reaches each channel at that channel's scale.
                level[leaf] =
                    levelDb(sb >= bound ? std::min(scf_[0][sb], scf_[1][sb]) : scf_[ch][sb]);
                tree[kFields + leaf] = ch < fields ? keyAt(leaf, 0, smr[leaf], level[leaf]) : kGone;
            }
        }
        for (int n = kFields - 1; n >= 1; --n)
            tree[n] = std::min(tree[2 * n], tree[2 * n + 1]);
        const int32_t cheapest = kBlocks; // no step costs less
        while (tree[1] != kGone && left >= cheapest) {
            const int leaf = static_cast<int>(tree[1] & 0xFFFFFFFFu);
            const int sb = leaf / 2, ch = leaf % 2;
            int& a = alloc_[ch][sb];
            const int cost = stepCost(a, sb >= bound);
            uint64_t key = kGone;
            if (cost <= left) {
                left -= cost;
                ++a;
                if (a < qb::dsp::kLayer1MaxAllocation)
                    key = keyAt(leaf, a, smr[leaf], level[leaf]);
            }
            // Up the path with the winner so far in a register: each level reads only the
            // sibling.
            int n = kFields + leaf;
            tree[n] = key;
            for (; n > 1; n /= 2) {
                key = std::min(key, tree[n ^ 1]);
                tree[n / 2] = key;
            }
        }
        for (int sb = bound; sb < kSubbands; ++sb)
            alloc_[1][sb] = alloc_[0][sb];
    }

    int stepCost(int a, bool intensity) const
    {
        if (a == 0)
            return (intensity ? 2 : 1) * kScaleFactorBits + kBlocks * 2;
        return kBlocks;
    }

    static uint32_t quantise(float x, int a)
    {
        const int levels = (2 << a) - 1; // 2^(a+1) - 1
        // q lies in [-1/2, levels - 1/2] for |x| <= 1: adding 1/2 and truncating rounds it.
        const float q = (x * levels + (levels - 1)) * 0.5f;
        const int c = static_cast<int>(std::max(q + 0.5f, 0.0f));
        return static_cast<uint32_t>(std::min(c, levels - 1));
    }

    // The frame header (2.4.1.3) of this frame, built by the frame vocabulary: the first 16 bits
    // (syncword, ID, layer, protection_bit), then the 16 bits that the CRC covers.
    uint32_t header(bool padded, int mode, int modeExtension) const
    {
        qb::mpa::HeaderFields f;
        f.id = qb::mpa::idOfFrequency(p_.frequency);
        f.layer = 1;
        f.crc = p_.crc;
        f.bitrateIndex = p_.index;
        f.samplingFrequencyCode = qb::mpa::samplingFrequencyCode(p_.frequency);
        f.padding = padded;
        f.privateBit = p_.privateBit;
        f.mode = mode;
        f.modeExtension = modeExtension;
        f.copyright = p_.copyright;
        f.original = p_.original;
        f.emphasis = p_.emphasis & 3;
        return qb::mpa::buildHeader(f);
    }

    int32_t write(uint8_t* out, int32_t bytes, bool padded, int mode, int bound, int modeExtension)
    {
        qb::dsp::BitWriter w(out, bytes);
        const uint32_t word = header(padded, mode, modeExtension);
        const uint32_t tail = word & 0xFFFFu;
        w.put(word >> 16, 16);
        w.put(tail, 16);
        const int64_t crcAt = w.position();
        if (p_.crc)
            w.put(0, kCrcBits);
        qb::dsp::Crc16 crc;
        crc.add(tail, 16);
        for (int sb = 0; sb < kSubbands; ++sb) {
            const int fields = sb >= bound ? 1 : channels_;
            for (int ch = 0; ch < fields; ++ch) {
                w.put(static_cast<uint32_t>(alloc_[ch][sb]), kAllocationBits);
                crc.add(static_cast<uint32_t>(alloc_[ch][sb]), kAllocationBits);
            }
        }
        for (int sb = 0; sb < kSubbands; ++sb) {
            for (int ch = 0; ch < channels_; ++ch) {
                if (alloc_[ch][sb] != 0)
                    w.put(static_cast<uint32_t>(scf_[ch][sb]), kScaleFactorBits);
            }
        }
        const float* sf = qb::dsp::scaleFactors();
        for (int b = 0; b < kBlocks; ++b) {
            for (int sb = 0; sb < kSubbands; ++sb) {
                const int fields = sb >= bound ? 1 : channels_;
                for (int ch = 0; ch < fields; ++ch) {
                    const int a = alloc_[ch][sb];
                    if (a == 0)
                        continue;
                    const int index = sb >= bound ? joint_[sb] : scf_[ch][sb];
                    w.put(quantise(sample_[ch][b][sb] / sf[index], a), a + 1);
                }
            }
        }
        if (w.overrun())
            return MPA_ENC_ERR_INTERNAL;
        if (p_.crc) {
            const uint16_t v = crc.value();
            out[crcAt / 8] = static_cast<uint8_t>(v >> 8);
            out[crcAt / 8 + 1] = static_cast<uint8_t>(v & 0xFF);
        }
        return bytes;
    }

    EncoderParams p_;
    int channels_;
    int32_t frameBytes_ = 0;
    int32_t paddingBytes_ = 0;
    int32_t slotRemainder_ = 0;
    int32_t rest_ = 0;
    int frameCount_ = 0;         // frames encoded, counted up to 2
    int firstBound_ = kSubbands; // the first frame's bound (32: plain stereo)
    qb::dsp::AnalysisFilterbank bank_[2];
    qb::dsp::PsychoModel psy_[2];
    float history_[2][kPsyHistory];
    float sample_[2][kBlocks][kSubbands];
    float smr_[2][kSubbands];
    int scf_[2][kSubbands];
    int joint_[kSubbands]; // scale factor of the intensity samples
    int alloc_[2][kSubbands];
    float bandShareDb_[kSubbands]; // 5 log10 of the subband's share of critical bands
};

} // namespace

std::unique_ptr<Backend> makeLayer1Encoder(const EncoderParams& params)
{
    return std::unique_ptr<Backend>(new (std::nothrow) Layer1Encoder(params));
}

} // namespace qb::enc
