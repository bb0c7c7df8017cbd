// SPDX-License-Identifier: MIT
// The encoders behind the encoding interface: one per layer, each fed whole frames of PCM in the
// sample type it works on (Layer I: floats; Layer II: 16-bit integers, which libtwolame keeps
// internally and to which it rounds float input itself).
#ifndef QB_ENC_BACKEND_H
#define QB_ENC_BACKEND_H

#include <cstdint>
#include <memory>

namespace qb::enc {

// The settings an encoder is opened for, already accepted by the settings check.
struct EncoderParams
{
    int32_t layer;      // 1 or 2
    int32_t mode;       // ModeStereo .. ModeMono
    int32_t index;      // bitrate index 1..14
    int32_t kbps;       // of the index for the layer and the frequency family
    int32_t psychModel; // 1 or 2
    int32_t emphasis;   // 0, 1 or 3
    bool crc;
    bool privateBit;
    bool copyright;
    bool original;
    int32_t frequency; // Hz
    int32_t channels;  // 1 for mono, else 2
};

class Backend
{
public:
    virtual ~Backend() = default;
    // Whether frames come as 16-bit samples (encodeFrameS16) rather than floats (encodeFrame).
    virtual bool takesS16() const { return false; }
    // Encodes one frame of frameSamples sample frames of interleaved float PCM (channels of the
    // params, full scale +-1.0, finite and clamped) into out, which holds at least the largest
    // frame. Returns the bytes written or a negative MPA_ENC_ERR_ code.
    virtual int32_t encodeFrame(const float* pcm, uint8_t* out, int32_t outSize);
    // The same for a back end that takes 16-bit samples (full scale 32768).
    virtual int32_t encodeFrameS16(const int16_t* pcm, uint8_t* out, int32_t outSize);
};

// A float sample (clamped to +-1) as the 16-bit sample libtwolame makes of it: times 32768,
// rounded to nearest (ties to even, as lrintf in the default rounding mode), 32768 held at 32767.
inline int16_t toS16(float x)
{
    const float v = x * 32768.0f;
    // Adding and subtracting 1.5 * 2^23 rounds a float below 2^22 in magnitude to the nearest
    // integer, ties to even, without a call (and vectorises).
    const float r = (v + 12582912.0f) - 12582912.0f;
    return static_cast<int16_t>(r > 32767.0f ? 32767.0f : r);
}

// Null when the back end cannot be set up (MPA_ENC_ERR_INTERNAL) or memory runs out.
std::unique_ptr<Backend> makeLayer1Encoder(const EncoderParams& params);
std::unique_ptr<Backend> makeLayer2Encoder(const EncoderParams& params);

} // namespace qb::enc

#endif // QB_ENC_BACKEND_H
