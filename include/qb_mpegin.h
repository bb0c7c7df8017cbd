/* SPDX-License-Identifier: MIT */
/*
 * Call protocol and shared record of the stream-information library (qb_mfimport.so, else
 * qb_mpegin.so).
 *
 *   void    mpegInInfoInit(MPAStreamInfo* info)   prepares the record (may clear it).
 *   int32_t mpegInGetInfo(MPAStreamInfo* info)    examines info->file_name and fills the record;
 *                                                 0 on success, any other value on failure.
 *
 * qb_mpegin.so also exports, beside this protocol and for hosts that want to say why a file gave
 * nothing:
 *
 *   const char* mpegInReasonText(const MPAStreamInfo* info)
 *               after an mpegInGetInfo that failed: a short English text of the cause ("empty
 *               file", "a transport stream without an MPEG audio stream", "the file ends inside
 *               its first MPEG audio frame"); null after a success or for a record it did not
 *               fill. The text is constant.
 *
 * The caller zeroes the whole record, calls mpegInInfoInit, then stores the file name pointer,
 * then calls mpegInGetInfo. Values are reported in the codings of MPASettings.
 *
 * The record is a fixed 77532-byte layout (64-bit builds: the pointer takes 8 bytes). Only the
 * named fields below are part of the shared contract with the configuration module; the
 * regions named library_* belong to the library, which may lay out its own data there.
 */
#ifndef QB_MPEGIN_H
#define QB_MPEGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)
typedef struct MPAStreamInfo
{
    const char* file_name;       /*    0: zero-terminated 8-bit file name, set by the caller */
    uint8_t library_head[148];   /*    8: the library's */
    int32_t file_valid;          /*  156: non-zero when the file was recognised */
    uint8_t library_a[8];        /*  160: the library's */
    int32_t sample_rate;         /*  168: sampling frequency in Hz */
    uint8_t library_b[12];       /*  172: the library's */
    int32_t channel_mode;        /*  184: header mode: 0 stereo, 1 joint, 2 dual, 3 mono */
    uint8_t library_c[3108];     /*  188: the library's */
    int32_t layer;               /* 3296: 1 or 2 (3 for Layer III) */
    int32_t protection_bit;      /* 3300: the header's protection bit (0 means CRC present) */
    int32_t bitrate_index;       /* 3304: header bitrate_index */
    uint8_t library_d[8];        /* 3308: the library's */
    int32_t private_bit;         /* 3316: header private bit */
    uint8_t library_e[4];        /* 3320: the library's */
    int32_t copyright;           /* 3324: header copyright bit */
    int32_t original;            /* 3328: header original bit */
    int32_t emphasis;            /* 3332: header emphasis */
    uint8_t library_f[4];        /* 3336: the library's */
    int32_t stream_type;         /* 3340: preset number suiting the container */
    uint8_t library_g[12];       /* 3344: the library's */
    int32_t audio_valid;         /* 3356: non-zero when an MPEG audio header was found */
    uint8_t library_tail[74172]; /* 3360: the library's */
} MPAStreamInfo;
#pragma pack(pop)

#define MPA_STREAM_INFO_SIZE 77532

typedef void (*MPAStreamInfoInitFn)(MPAStreamInfo* info);
typedef int32_t (*MPAStreamGetInfoFn)(MPAStreamInfo* info);
typedef const char* (*MPAStreamReasonTextFn)(const MPAStreamInfo* info);

#define MPA_MPEGIN_INIT_SYMBOL "mpegInInfoInit"
#define MPA_MPEGIN_INFO_SYMBOL "mpegInGetInfo"
#define MPA_MPEGIN_REASON_SYMBOL "mpegInReasonText"

#if defined(__cplusplus)
static_assert(sizeof(void*) != 8 || sizeof(MPAStreamInfo) == MPA_STREAM_INFO_SIZE,
              "MPAStreamInfo is 77532 bytes");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, file_valid) == 156, "156");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, sample_rate) == 168, "168");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, channel_mode) == 184, "184");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, layer) == 3296, "3296");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, protection_bit) == 3300, "3300");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, bitrate_index) == 3304, "3304");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, private_bit) == 3316, "3316");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, copyright) == 3324, "3324");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, original) == 3328, "3328");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, emphasis) == 3332, "3332");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, stream_type) == 3340, "3340");
static_assert(sizeof(void*) != 8 || offsetof(MPAStreamInfo, audio_valid) == 3356, "3356");
#endif

#ifdef __cplusplus
}
#endif

#endif /* QB_MPEGIN_H */
