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
typedef int32_t (*MPAAudioChkSettingsFn)(MPAGetResourceFn get_resource, const MPASettings* settings,
                                         int32_t preset, int32_t frequency, int32_t reserved,
                                         void* reserved_ptr);

#define MPA_ENC_DEFAULTS_SYMBOL "mpegOutAudioDefaults"
#define MPA_ENC_CHECK_SYMBOL "mpegOutAudioChkSettings"

/* Preset numbers (the encoder library's stream types). */
#define MPA_PRESET_MPEG1 0
#define MPA_PRESET_MPEG1_VCD 1
#define MPA_PRESET_MPEG2 2
#define MPA_PRESET_MPEG2_SVCD 3
#define MPA_PRESET_MPEG2_DVD 4
#define MPA_PRESET_MPEG2_DVB 8
#define MPA_PRESET_MPEG2_MICROMV 9
#define MPA_PRESET_MPEG2_DVHS 10
#define MPA_PRESET_MPEG2_ATSC 11
#define MPA_PRESET_MPEG2_ATSC_HI 12
#define MPA_PRESET_MPEG1_DVD 13
#define MPA_PRESET_MPEG2_DVD_VR 14
#define MPA_PRESET_MPEG1_DVD_VR 15
#define MPA_PRESET_MPEG2_HDV_HD1 18
#define MPA_PRESET_MPEG2_HDV_HD2 19
#define MPA_PRESET_MPEG2_D10 23
#define MPA_PRESET_MPEG2_CABLELABS 24
#define MPA_PRESET_MPEG2_HD_DVD 25
#define MPA_PRESET_MPEG2_BLURAY 27
#define MPA_PRESET_AVC_HD 44

/*
 * Encoding interface (MPA_ENC_API_VERSION). The same library that gives the defaults and the
 * check also encodes: Layer II through libtwolame, Layer I with an encoder of its own. Every call
 * returns a count (0 or more) or one of the negative MPA_ENC_ERR_ codes below; no call aborts,
 * whatever its arguments.
 *
 *   int32_t mpaEncoderApiVersion(void)
 *       MPA_ENC_API_VERSION of the library.
 *
 *   int32_t mpaEncoderOpen(MPAGetResourceFn get_resource, const MPASettings* settings,
 *                          MPAEncoder** encoder)
 *       Runs the settings check for settings->audio_type at settings->audio_frequency, with its
 *       messages sent through get_resource exactly as mpegOutAudioChkSettings sends them (null:
 *       no messages). When the check refuses the settings, returns MPA_ENC_ERR_SETTINGS and
 *       *encoder is null; otherwise opens an encoder for the nine fields, the frequency and the
 *       channel count of the mode (1 for mono, else 2) and returns 0. The record is read only
 *       during the call.
 *
 *   int32_t mpaEncoderGetInfo(const MPAEncoder* encoder, MPAEncoderInfo* info)
 *       Fills info; returns 0.
 *
 *   int32_t mpaEncoderMaxOutput(const MPAEncoder* encoder, int32_t frames)
 *       The most bytes that a feed of that many sample frames, or a flush (frames 0), can write.
 *
 *   int32_t mpaEncoderFeed(MPAEncoder* encoder, const void* pcm, int32_t format, int32_t frames,
 *                          uint8_t* out, int32_t out_size)
 *       Takes frames sample frames of interleaved PCM with info.channels channels (format
 *       MPA_PCM_S16: int16_t in the machine's byte order; MPA_PCM_F32: float, full scale +-1.0)
 *       and writes the complete MPEG audio frames that are ready into out. Returns the bytes
 *       written. With out_size below mpaEncoderMaxOutput(encoder, frames) it may answer
 *       MPA_ENC_ERR_BUFFER and take nothing.
 *
 *   int32_t mpaEncoderFlush(MPAEncoder* encoder, uint8_t* out, int32_t out_size)
 *       Pads what is left with silence to a whole frame and writes it; returns the bytes written.
 *       After a flush only mpaEncoderClose is allowed (others answer MPA_ENC_ERR_STATE).
 *
 *   void mpaEncoderClose(MPAEncoder* encoder)
 *       Frees the encoder; null is allowed.
 *
 * Encoders are independent: different encoders may be used on different threads at once.
 *
 * The fields, in both layers: audio_layer picks the encoder; audio_mode the channel mode (in
 * joint stereo each frame is plain stereo when its bits suffice without intensity coding, and
 * joint stereo with the highest intensity bound that suffices when they do not, as ISO/IEC
 * 11172-3 2.4.2.3 allows: Layer I decides by the psychoacoustic model's demand, Layer II by
 * libtwolame's own choice; so a joint stereo stream may start with, or hold only, plain stereo
 * frames); audio_bitrate the index into the layer's list of
 * the frequency family; psych_model the psychoacoustic model (1 or 2) that drives the bit
 * allocation; emphasis, extension (private bit), error_protection (CRC-16), copyright and
 * original go into every frame header, any value but 0 setting a bit (emphasis only marks the
 * stream, the PCM is not filtered); audio_frequency the sampling frequency, with ID 0 (MPEG-2
 * lower sampling frequencies) at 16, 22.05 and 24 kHz. Padding slots keep the average bitrate
 * exact at 44.1 and 22.05 kHz. A stream of N sample frames fed has ceil(N / frame_samples) MPEG
 * frames: each frame carries the input frame it was fed with (plus the filterbank's delay,
 * 481 samples at the decoder's output), no frames are held back.
 */
#define MPA_ENC_API_VERSION 1

#define MPA_PCM_S16 1
#define MPA_PCM_F32 2

#define MPA_ENC_ERR_ARGUMENT (-1) /* null pointer, unknown format, negative count */
#define MPA_ENC_ERR_SETTINGS (-2) /* the settings check refused the settings */
#define MPA_ENC_ERR_MEMORY (-3)
#define MPA_ENC_ERR_STATE (-4)    /* a call after the flush */
#define MPA_ENC_ERR_BUFFER (-5)   /* out_size too small */
#define MPA_ENC_ERR_INTERNAL (-6) /* the encoding back end failed */

typedef struct MPAEncoder MPAEncoder;

typedef struct MPAEncoderInfo
{
    int32_t channels;    /* PCM channels a feed takes: 1 or 2 */
    int32_t sample_rate; /* Hz */
    int32_t layer;       /* 1 or 2 */
    int32_t bitrate_kbps;
    int32_t frame_samples; /* sample frames per MPEG frame: 384 (Layer I) or 1152 (Layer II) */
    int32_t frame_bytes;   /* bytes of a frame without the padding slot */
} MPAEncoderInfo;

typedef int32_t (*MPAEncoderApiVersionFn)(void);
typedef int32_t (*MPAEncoderOpenFn)(MPAGetResourceFn get_resource, const MPASettings* settings,
                                    MPAEncoder** encoder);
typedef int32_t (*MPAEncoderGetInfoFn)(const MPAEncoder* encoder, MPAEncoderInfo* info);
typedef int32_t (*MPAEncoderMaxOutputFn)(const MPAEncoder* encoder, int32_t frames);
typedef int32_t (*MPAEncoderFeedFn)(MPAEncoder* encoder, const void* pcm, int32_t format,
                                    int32_t frames, uint8_t* out, int32_t out_size);
typedef int32_t (*MPAEncoderFlushFn)(MPAEncoder* encoder, uint8_t* out, int32_t out_size);
typedef void (*MPAEncoderCloseFn)(MPAEncoder* encoder);

#define MPA_ENC_API_VERSION_SYMBOL "mpaEncoderApiVersion"
#define MPA_ENC_OPEN_SYMBOL "mpaEncoderOpen"
#define MPA_ENC_GET_INFO_SYMBOL "mpaEncoderGetInfo"
#define MPA_ENC_MAX_OUTPUT_SYMBOL "mpaEncoderMaxOutput"
#define MPA_ENC_FEED_SYMBOL "mpaEncoderFeed"
#define MPA_ENC_FLUSH_SYMBOL "mpaEncoderFlush"
#define MPA_ENC_CLOSE_SYMBOL "mpaEncoderClose"

#ifdef __cplusplus
}
#endif

#endif /* QB_ENC_MPA_H */
