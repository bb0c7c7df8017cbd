// SPDX-License-Identifier: MIT
// A stand-in encoder library for binding tests. The defaults write a marker that names this
// build (ENC_DOUBLE_MARK) into every field; the check, when built in, returns 7.
#include <cstring>

#include "qb_enc_mpa.h"
#include "qb_export.h"

QB_EXPORT int32_t mpegOutAudioDefaults(MPASettings* s, int32_t preset)
{
    s->audio_mode = ENC_DOUBLE_MARK;
    s->audio_layer = preset;
    return 0;
}

#ifdef ENC_DOUBLE_WITH_CHECK
QB_EXPORT int32_t mpegOutAudioChkSettings(MPAGetResourceFn, const MPASettings*, int32_t, int32_t,
                                          int32_t, void*)
{
    return 7;
}
#endif
