// SPDX-License-Identifier: MIT
// The encoding interface of qb_enc_mpa (protocol in qb_enc_mpa.h): the settings check decides,
// the input is gathered into whole frames in the sample type of the layer's encoder, which writes
// them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "enc_backend.h"
#include "enc_check.h"
#include "enc_tables.h"
#include "qb_enc_mpa.h"
#include "qb_export.h"

// Turns a stream of PCM calls of any length into whole encoded frames behind a C interface.
// Opening runs the settings check, copies the accepted settings into an EncoderParams, creates the
// layer's back end and sizes one frame buffer. Feeding converts the caller's samples into that
// buffer and has the back end write a frame each time it fills, so a partly filled frame carries
// over between calls. Flushing pads that remainder with silence and ends the stream, after which
// only the info query and closing still work.
struct MPAEncoder
{
    qb::enc::EncoderParams params{};
    std::unique_ptr<qb::enc::Backend> backend;
    int32_t frameSamples = 0;
    int32_t frameBytes = 0;
    int32_t largestFrame = 0; // frameBytes and the padding slot
    // frameSamples * channels, interleaved: frame16 for a back end that takes 16-bit samples,
    // else frame.
    std::vector<float> frame;
    std::vector<int16_t> frame16;
    int32_t filled = 0; // sample frames gathered
    bool s16 = false;   // the back end takes 16-bit samples
    // Set by the flush and not cleared again: feeding, flushing and asking for the output size
    // then return MPA_ENC_ERR_STATE.
    bool flushed = false;
};

namespace qb::enc {

// The two encode methods have defaults rather than being pure, so a back end overrides just the
// one that matches its takesS16(); a call to the other reports an internal error.
int32_t Backend::encodeFrame(const float*, uint8_t*, int32_t)
{
    return MPA_ENC_ERR_INTERNAL;
}

int32_t Backend::encodeFrameS16(const int16_t*, uint8_t*, int32_t)
{
    return MPA_ENC_ERR_INTERNAL;
}

namespace {

EncoderParams paramsOf(const MPASettings& s)
{
    EncoderParams p{};
    p.layer = s.audio_layer;
    p.mode = s.audio_mode;
    p.index = s.audio_bitrate;
    p.frequency = s.audio_frequency;
    // Looked up from the three fields set above, so it has to follow them.
    p.kbps = bitrateKbps(p.layer, p.index, p.frequency);
    p.psychModel = s.psych_model;
    p.emphasis = s.emphasis;
    // The check warns about header bits other than 0 and 1; any value but 0 sets the bit.
    p.crc = s.error_protection != 0;
    p.privateBit = s.extension != 0;
    p.copyright = s.copyright != 0;
    p.original = s.original != 0;
    // Every mode but mono, dual channel included, carries two interleaved channels.
    p.channels = p.mode == ModeMono ? 1 : 2;
    return p;
}

// A full-scale float stays within +-1; NaN becomes silence, infinities clamp.
inline float clampSample(float x)
{
    // Only NaN differs from itself. It needs its own test because both comparisons below are false
    // for it and would let it through.
    if (!(x == x))
        return 0.0f;
    return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
}

// The most bytes a feed of this many sample frames can write, counting each completed frame with
// its padding slot; zero frames asks for the flush instead. With 300 of 384 gathered, 1000 more
// give 1300 / 384 = 3 frames, and the remaining 148 stay buffered. The sum is 64-bit, so a large
// count cannot overflow it.
int64_t maxOutput(const MPAEncoder& e, int64_t frames)
{
    if (frames == 0)
        return e.filled > 0 ? e.largestFrame : 0;
    return (e.filled + frames) / e.frameSamples * e.largestFrame;
}

int32_t emitFrame(MPAEncoder& e, uint8_t* out, int32_t room)
{
    const int32_t n = e.s16 ? e.backend->encodeFrameS16(e.frame16.data(), out, room)
                            : e.backend->encodeFrame(e.frame.data(), out, room);
    // Cleared even when the back end fails, so the next samples start a new frame.
    e.filled = 0;
    return n;
}

// Copies values samples of the caller's format into the frame at sample value offset at.
void gather(MPAEncoder& e, const void* pcm, int32_t format, int64_t from, int32_t values,
            std::size_t at)
{
    if (format == MPA_PCM_S16) {
        // The offset counts single sample values, not sample frames or bytes.
        const int16_t* in = static_cast<const int16_t*>(pcm) + from;
        if (e.s16) {
            std::memcpy(e.frame16.data() + at, in, static_cast<std::size_t>(values) * 2);
        } else {
            float* dst = e.frame.data() + at;
            for (int32_t i = 0; i < values; ++i)
                dst[i] = in[i] * (1.0f / 32768.0f);
        }
    } else {
        const float* in = static_cast<const float*>(pcm) + from;
        if (e.s16) {
            int16_t* dst = e.frame16.data() + at;
            for (int32_t i = 0; i < values; ++i)
                dst[i] = toS16(clampSample(in[i]));
        } else {
            float* dst = e.frame.data() + at;
            for (int32_t i = 0; i < values; ++i)
                dst[i] = clampSample(in[i]);
        }
    }
}

} // namespace
} // namespace qb::enc

QB_EXPORT int32_t mpaEncoderApiVersion(void)
{
    return MPA_ENC_API_VERSION;
}

QB_EXPORT int32_t mpaEncoderOpen(MPAGetResourceFn get_resource, const MPASettings* settings,
                                 MPAEncoder** encoder)
{
    using namespace qb::enc;
    if (encoder == nullptr)
        return MPA_ENC_ERR_ARGUMENT;
    *encoder = nullptr;
    // The caller's pointer is already null here, so every failure from this point on leaves it
    // null.
    if (settings == nullptr)
        return MPA_ENC_ERR_ARGUMENT;
    // The one source of the rules: the check itself, with the caller's handlers.
    if (checkSettings(get_resource, settings, settings->audio_type, settings->audio_frequency) != 0)
        return MPA_ENC_ERR_SETTINGS;

    const EncoderParams p = paramsOf(*settings);
    std::unique_ptr<MPAEncoder> e(new (std::nothrow) MPAEncoder);
    if (!e)
        return MPA_ENC_ERR_MEMORY;
    e->params = p;
    e->frameSamples = p.layer == 1 ? 384 : 1152;
    const FrameSize size = frameSize(p.layer, p.kbps, p.frequency);
    e->frameBytes = size.bytes;
    e->largestFrame = size.bytes + size.paddingBytes;
    // Growing the buffers can throw, and no exception may cross the C interface; the unique_ptr
    // frees the half-built encoder on each early return.
    try {
        e->backend = p.layer == 1 ? makeLayer1Encoder(p) : makeLayer2Encoder(p);
        if (!e->backend)
            return MPA_ENC_ERR_INTERNAL;
        e->s16 = e->backend->takesS16();
        const size_t values = static_cast<size_t>(e->frameSamples) * p.channels;
        if (e->s16)
            e->frame16.assign(values, 0);
        else
            e->frame.assign(values, 0.0f);
    } catch (const std::bad_alloc&) {
        return MPA_ENC_ERR_MEMORY;
    }
    *encoder = e.release();
    return 0;
}

QB_EXPORT int32_t mpaEncoderGetInfo(const MPAEncoder* encoder, MPAEncoderInfo* info)
{
    if (encoder == nullptr || info == nullptr)
        return MPA_ENC_ERR_ARGUMENT;
    info->channels = encoder->params.channels;
    info->sample_rate = encoder->params.frequency;
    info->layer = encoder->params.layer;
    info->bitrate_kbps = encoder->params.kbps;
    info->frame_samples = encoder->frameSamples;
    // Without the padding slot, so a single frame may be longer; mpaEncoderMaxOutput counts it.
    info->frame_bytes = encoder->frameBytes;
    return 0;
}

QB_EXPORT int32_t mpaEncoderMaxOutput(const MPAEncoder* encoder, int32_t frames)
{
    if (encoder == nullptr || frames < 0)
        return MPA_ENC_ERR_ARGUMENT;
    if (encoder->flushed)
        return MPA_ENC_ERR_STATE;
    const int64_t bytes = qb::enc::maxOutput(*encoder, frames);
    // A count too large for the result: the caller feeds in smaller pieces.
    return bytes > std::numeric_limits<int32_t>::max() ? MPA_ENC_ERR_ARGUMENT
                                                       : static_cast<int32_t>(bytes);
}

QB_EXPORT int32_t mpaEncoderFeed(MPAEncoder* encoder, const void* pcm, int32_t format,
                                 int32_t frames, uint8_t* out, int32_t out_size)
{
    using namespace qb::enc;
    if (encoder == nullptr || frames < 0 || out_size < 0 || (frames > 0 && pcm == nullptr) ||
        (out == nullptr && out_size > 0) || (format != MPA_PCM_S16 && format != MPA_PCM_F32))
        return MPA_ENC_ERR_ARGUMENT;
    MPAEncoder& e = *encoder;
    if (e.flushed)
        return MPA_ENC_ERR_STATE;
    // Size checks come before any sample is taken, so a refused call leaves the encoder unchanged
    // and can be repeated with a larger buffer or fewer frames.
    const int64_t needed = maxOutput(e, frames);
    if (needed > std::numeric_limits<int32_t>::max())
        return MPA_ENC_ERR_ARGUMENT;
    if (out_size < needed)
        return MPA_ENC_ERR_BUFFER;

    const int32_t channels = e.params.channels;
    int32_t written = 0;
    int64_t at = 0; // sample values taken
    for (int32_t left = frames; left > 0;) {
        // At least 1, since a full frame is emitted at once and filled restarts at 0. With 300 of
        // 384 gathered, 1000 frames are taken as 84, 384, 384 and 148.
        const int32_t take = std::min(left, e.frameSamples - e.filled);
        const int32_t values = take * channels;
        gather(e, pcm, format, at, values, static_cast<size_t>(e.filled) * channels);
        at += values;
        left -= take;
        e.filled += take;
        if (e.filled == e.frameSamples) {
            const int32_t n = emitFrame(e, out + written, out_size - written);
            if (n < 0)
                return n;
            written += n;
        }
    }
    return written;
}

QB_EXPORT int32_t mpaEncoderFlush(MPAEncoder* encoder, uint8_t* out, int32_t out_size)
{
    using namespace qb::enc;
    if (encoder == nullptr || out_size < 0 || (out == nullptr && out_size > 0))
        return MPA_ENC_ERR_ARGUMENT;
    MPAEncoder& e = *encoder;
    if (e.flushed)
        return MPA_ENC_ERR_STATE;
    if (e.filled == 0) {
        e.flushed = true;
        return 0;
    }
    // Tested before the state changes, so the flush can be retried with more room.
    if (out_size < e.largestFrame)
        return MPA_ENC_ERR_BUFFER;
    // Past this point the buffer still holds samples of an earlier frame, which would be encoded
    // again if not zeroed.
    const auto used = static_cast<std::ptrdiff_t>(e.filled) * e.params.channels;
    if (e.s16)
        std::fill(e.frame16.begin() + used, e.frame16.end(), int16_t(0));
    else
        std::fill(e.frame.begin() + used, e.frame.end(), 0.0f);
    const int32_t n = emitFrame(e, out, out_size);
    // Set even when the encoding failed, as the gathered samples are gone by then.
    e.flushed = true;
    return n;
}

QB_EXPORT void mpaEncoderClose(MPAEncoder* encoder)
{
    // Also destroys the back end and buffers; null is allowed and does nothing.
    delete encoder;
}
