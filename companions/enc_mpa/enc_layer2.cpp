// SPDX-License-Identifier: MIT
// Layer II through libtwolame: every field of the settings mapped onto its options. Joint stereo
// is the library's: it writes a frame as joint stereo, with the bound it picks, only where the
// bits run short, and as plain stereo otherwise (ISO/IEC 11172-3 2.4.2.3 allows both in one
// stream).
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include <twolame.h>

#include "enc_backend.h"
#include "enc_tables.h"
#include "qb_enc_mpa.h"
#include "std_streams.h"

namespace qb::enc {
namespace {

TWOLAME_MPEG_mode twolameMode(int32_t mode)
{
    switch (mode) {
    case ModeJointStereo:
        return TWOLAME_JOINT_STEREO;
    case ModeDualChannel:
        return TWOLAME_DUAL_CHANNEL;
    case ModeMono:
        return TWOLAME_MONO;
    default:
        return TWOLAME_STEREO;
    }
}

TWOLAME_Emphasis twolameEmphasis(int32_t emphasis)
{
    if (emphasis == Emphasis5015)
        return TWOLAME_EMPHASIS_5;
    if (emphasis == EmphasisCcittJ17)
        return TWOLAME_EMPHASIS_C;
    return TWOLAME_EMPHASIS_N;
}

// libtwolame's psychoacoustic model 2 prints a line of its own on standard error when it sets
// itself up on the first frame, whatever its verbosity; that line is no message of ours, so
// standard error points to the null device for the length of that one call
// (qb::platform::QuietStandardError). Such calls are serialised by setupMutex(); what another
// thread of the process writes to standard error within that frame's encoding is lost as well.

// The library's set-up builds shared tables on first use; one set-up at a time keeps encoders
// opened on different threads apart. Encoding itself touches only the encoder's own options.
std::mutex& setupMutex()
{
    static std::mutex m;
    return m;
}

class Layer2Encoder final : public Backend
{
public:
    ~Layer2Encoder() override
    {
        if (options_)
            twolame_close(&options_);
    }

    bool open(const EncoderParams& p)
    {
        std::lock_guard<std::mutex> lock(setupMutex());
        options_ = twolame_init();
        if (!options_)
            return false;
        bool ok = twolame_set_verbosity(options_, 0) == 0;
        ok = ok && twolame_set_in_samplerate(options_, p.frequency) == 0;
        ok = ok && twolame_set_out_samplerate(options_, p.frequency) == 0;
        ok = ok && twolame_set_num_channels(options_, p.channels) == 0;
        ok = ok && twolame_set_mode(options_, twolameMode(p.mode)) == 0;
        ok = ok && twolame_set_version(options_, isLsfFrequency(p.frequency) ? TWOLAME_MPEG2
                                                                             : TWOLAME_MPEG1) == 0;
        ok = ok && twolame_set_bitrate(options_, p.kbps) == 0;
        ok = ok && twolame_set_psymodel(options_, p.psychModel) == 0;
        ok = ok && twolame_set_emphasis(options_, twolameEmphasis(p.emphasis)) == 0;
        ok = ok && twolame_set_error_protection(options_, p.crc ? 1 : 0) == 0;
        ok = ok && twolame_set_extension(options_, p.privateBit ? 1 : 0) == 0;
        ok = ok && twolame_set_copyright(options_, p.copyright ? 1 : 0) == 0;
        ok = ok && twolame_set_original(options_, p.original ? 1 : 0) == 0;
        // Padding slots where the frame length is not whole (44.1 and 22.05 kHz): the library
        // pads the frames that keep the average bitrate exact, as ISO/IEC 11172-3 2.4.3.1 asks.
        ok = ok && twolame_set_padding(options_, TWOLAME_PAD_ALL) == 0;
        // The samples as given, unscaled.
        ok = ok && twolame_set_scale(options_, 1.0f) == 0;
        quietFirstFrame_ = p.psychModel == 2;
        return ok && twolame_init_params(options_) == 0;
    }

    // The library keeps 16-bit samples and rounds float input to them itself
    // (twolame_encode_buffer_float32_interleaved: lrintf(x * 32768), clipped), one call per
    // sample; the frame comes already rounded the same way (toS16), so the library only copies.
    bool takesS16() const override { return true; }

    // The library wants room for more than one frame: it writes into a buffer of its own size,
    // and the frame goes to out when it fits.
    int32_t encodeFrameS16(const int16_t* pcm, uint8_t* out, int32_t outSize) override
    {
        int n = 0;
        if (quietFirstFrame_) {
            std::lock_guard<std::mutex> lock(setupMutex());
            const qb::platform::QuietStandardError quiet;
            n = encodeBuffer(pcm);
            quietFirstFrame_ = false;
        } else {
            n = encodeBuffer(pcm);
        }
        if (n < 0 || n > static_cast<int>(sizeof buffer_))
            return MPA_ENC_ERR_INTERNAL;
        if (n > outSize)
            return MPA_ENC_ERR_BUFFER;
        std::memcpy(out, buffer_, static_cast<size_t>(n));
        return n;
    }

private:
    int encodeBuffer(const int16_t* pcm)
    {
        return twolame_encode_buffer_interleaved(options_, pcm, TWOLAME_SAMPLES_PER_FRAME, buffer_,
                                                 sizeof buffer_);
    }

    twolame_options* options_ = nullptr;
    bool quietFirstFrame_ = false;
    uint8_t buffer_[16384]; // several of the largest frames (1253 bytes: 384 kbit/s, 44.1 kHz)
};

} // namespace

std::unique_ptr<Backend> makeLayer2Encoder(const EncoderParams& params)
{
    std::unique_ptr<Layer2Encoder> encoder(new (std::nothrow) Layer2Encoder);
    if (!encoder || !encoder->open(params))
        return nullptr;
    return encoder;
}

} // namespace qb::enc
