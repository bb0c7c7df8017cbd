// SPDX-License-Identifier: MIT
// Layer I encoder (placeholder until the encoder lands).
#include "enc_backend.h"

namespace qb_enc {
std::unique_ptr<Backend> makeLayer1Encoder(const EncoderParams&)
{
    return nullptr;
}
} // namespace qb_enc
