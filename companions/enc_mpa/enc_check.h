// SPDX-License-Identifier: MIT
// The settings check, as mpegOutAudioChkSettings runs it (enc_mpa.cpp). The encoder calls it
// here rather than through the exported symbol, which another library loaded into the host
// with the same name could stand in for.
#ifndef QB_ENC_CHECK_H
#define QB_ENC_CHECK_H

#include <cstdint>

#include "qb_enc_mpa.h"

namespace qb::enc {

// Returns 0 exactly when the settings are accepted; messages go through getResource's handlers.
int32_t checkSettings(MPAGetResourceFn getResource, const MPASettings* settings, int32_t preset,
                      int32_t frequency);

} // namespace qb::enc

#endif // QB_ENC_CHECK_H
