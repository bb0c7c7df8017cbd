/* SPDX-License-Identifier: MIT */
/*
 * Call protocol of the encoder-settings library (qb_enc_mpa.so, else qb_mpgaout.so).
 *
 *   int32_t mpegOutAudioDefaults(MPASettings* settings, int32_t preset)
 *       Fills the encoder parameter block (the first 4096 bytes) of settings with the defaults of
 *       the preset. It may read settings->audio_frequency; it never writes audio_type,
 *       audio_frequency or anything past the parameter block. The result is not used.
 *
 *   int32_t mpegOutAudioChkSettings(MPAGetResourceFn get_resource, const MPASettings* settings,
 *                                   int32_t preset, int32_t frequency, int32_t reserved,
 *                                   void* reserved_ptr)
 *       Judges settings against the preset's target format; frequency is in Hz, reserved is 0 and
 *       reserved_ptr null. Messages go only through the handlers that get_resource returns for
 *       "err_printf", "wrn_printf" and "inf_printf" (printf format and arguments; a null handler
 *       is skipped). Returns 0 exactly when the settings are accepted.
 *
 * get_resource(name) answers "malloc", "free", "err_printf", "prg_printf", "wrn_printf" and
 * "inf_printf" with a function address, any other name with a null pointer.
 */
#ifndef QB_ENC_MPA_H
#define QB_ENC_MPA_H

#include <stdint.h>

#include "qb_config_mpa.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void* (*MPAGetResourceFn)(const char* name);
typedef void (*MPAMessageFn)(const char* format, ...);
typedef void* (*MPAMallocFn)(size_t size);
typedef void (*MPAFreeFn)(void* block);

typedef int32_t (*MPAAudioDefaultsFn)(MPASettings* settings, int32_t preset);
typedef int32_t (*MPAAudioChkSettingsFn)(MPAGetResourceFn get_resource,
                                         const MPASettings* settings, int32_t preset,
                                         int32_t frequency, int32_t reserved, void* reserved_ptr);

#define MPA_ENC_DEFAULTS_SYMBOL "mpegOutAudioDefaults"
#define MPA_ENC_CHECK_SYMBOL    "mpegOutAudioChkSettings"

/* Preset numbers (the encoder library's stream types). */
#define MPA_PRESET_MPEG1          0
#define MPA_PRESET_MPEG1_VCD      1
#define MPA_PRESET_MPEG2          2
#define MPA_PRESET_MPEG2_SVCD     3
#define MPA_PRESET_MPEG2_DVD      4
#define MPA_PRESET_MPEG2_DVB      8
#define MPA_PRESET_MPEG2_MICROMV  9
#define MPA_PRESET_MPEG2_DVHS     10
#define MPA_PRESET_MPEG2_ATSC     11
#define MPA_PRESET_MPEG2_ATSC_HI  12
#define MPA_PRESET_MPEG1_DVD      13
#define MPA_PRESET_MPEG2_DVD_VR   14
#define MPA_PRESET_MPEG1_DVD_VR   15
#define MPA_PRESET_MPEG2_HDV_HD1  18
#define MPA_PRESET_MPEG2_HDV_HD2  19
#define MPA_PRESET_MPEG2_D10      23
#define MPA_PRESET_MPEG2_CABLELABS 24
#define MPA_PRESET_MPEG2_HD_DVD   25
#define MPA_PRESET_MPEG2_BLURAY   27
#define MPA_PRESET_AVC_HD         44

#ifdef __cplusplus
}
#endif

#endif /* QB_ENC_MPA_H */
