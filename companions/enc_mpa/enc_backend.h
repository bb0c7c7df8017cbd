// SPDX-License-Identifier: MIT
// The encoders behind the encoding interface: one per layer, each fed whole frames of float PCM.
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
    // Encodes one frame of frameSamples sample frames of interleaved float PCM (channels of the
    // params, full scale +-1.0, finite and clamped) into out, which holds at least the largest
    // frame. Returns the bytes written or a negative MPA_ENC_ERR_ code.
    virtual int32_t encodeFrame(const float* pcm, uint8_t* out, int32_t outSize) = 0;
};

// Null when the back end cannot be set up (MPA_ENC_ERR_INTERNAL) or memory runs out.
std::unique_ptr<Backend> makeLayer1Encoder(const EncoderParams& params);
std::unique_ptr<Backend> makeLayer2Encoder(const EncoderParams& params);

} // namespace qb::enc

#endif // QB_ENC_BACKEND_H
