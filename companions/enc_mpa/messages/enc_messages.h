/* SPDX-License-Identifier: MIT */
/*
 * Every message that qb_enc_mpa's settings check reports, as an X-macro list of
 * (id, printf format). The formats are fixed texts: the check passes them unchanged to the
 * host's err_printf / wrn_printf / inf_printf handlers, which may translate them by their exact
 * text (localizeConvertStr) before formatting. Numbers and names travel as arguments.
 *
 * Rules for every format in these lists:
 *   - the only conversions are %d (a 32-bit int) and %s (a zero-terminated text); "%%" is a
 *     literal percent sign; no flags, widths, precisions or other conversions;
 *   - short English, no trailing line feed (the host appends one);
 *   - a translation must hold the same conversions in the same order
 *     (qb::enc::formatConversion below tells them apart).
 *
 * %s arguments are proper names only (preset names such as "MPEG-2 DVD", audio codings such as
 * "AC-3", the standard "MPEG-1" or "MPEG-2 LSF"), never English words that need translating.
 *
 * Use:  #define X(id, format) ...   QB_ENC_MESSAGES(X)   #undef X
 * The errors, warnings and information lists can also be expanded on their own.
 */
#ifndef QB_ENC_MESSAGES_H
#define QB_ENC_MESSAGES_H

/* Errors: the settings cannot be encoded, or the target format forbids them. */
#define QB_ENC_ERRORS(X)                                                                           \
    X(ErrNoSettings, "No settings to check")                                                       \
    X(ErrLayer, "Layer %d is not supported; use Layer 1 or 2")                                     \
    X(ErrMode, "Unknown channel mode %d")                                                          \
    X(ErrPsychModel, "Unknown psychoacoustic model %d; use 1 or 2")                                \
    X(ErrEmphasisReserved, "Emphasis 2 is reserved and cannot be coded")                           \
    X(ErrEmphasis, "Unknown emphasis %d")                                                          \
    X(ErrBitrateIndex, "Bitrate index %d is outside 1 to 14")                                      \
    X(ErrFrequency, "%d Hz is not an MPEG-1/2 sampling frequency")                                 \
    X(ErrMonoBitrate, "Layer 2 mono allows at most 192 kbit/s, not %d kbit/s")                     \
    X(ErrTwoChannelBitrate, "Layer 2 does not allow %d kbit/s with two channels")                  \
    X(ErrTargetFrequency, "%s needs %d Hz, not %d Hz")                                             \
    X(ErrTargetFrequencies, "%s allows %d, %d and %d Hz, not %d Hz")                               \
    X(ErrTargetLayer, "%s needs Layer %d, not Layer %d")                                           \
    X(ErrTargetBitrate, "%s needs %d kbit/s, not %d kbit/s")                                       \
    X(ErrTargetModeBitrate, "%s does not allow %d kbit/s in this channel mode")                    \
    X(ErrTargetMono, "%s needs two channels, not mono")

/* Warnings: encodable, but the target format advises against it or the value is odd. */
#define QB_ENC_WARNINGS(X)                                                                         \
    X(WrnPrivateBit, "Private bit %d is not 0 or 1 and counts as 1")                               \
    X(WrnErrorProtection, "CRC setting %d is not 0 or 1 and counts as on")                         \
    X(WrnCopyrightBit, "Copyright bit %d is not 0 or 1 and counts as 1")                           \
    X(WrnOriginalBit, "Original bit %d is not 0 or 1 and counts as 1")                             \
    X(WrnUnknownPreset, "Unknown preset %d; checked by MPEG-2 rules")                              \
    X(WrnNoMpegAudio, "%s normally carries %s audio; checked by MPEG-2 rules")                     \
    X(WrnTargetFrequency, "%s normally uses %d Hz, not %d Hz")                                     \
    X(WrnTargetFrequencies, "%s normally uses %d, %d or %d Hz, not %d Hz")                         \
    X(WrnTargetLayer, "%s normally uses Layer %d, not Layer %d")                                   \
    X(WrnTargetBitrate, "%s normally uses %d kbit/s, not %d kbit/s")                               \
    X(WrnTargetStereo, "%s normally uses plain stereo mode")                                       \
    X(WrnTargetMono, "%s normally uses two channels, not mono")                                    \
    X(WrnTargetEmphasis, "%s normally uses no emphasis")                                           \
    X(WrnVideoCd20, "Video CD 1.1 needs 224 kbit/s stereo; %d kbit/s needs VCD 2.0")

/* Information: what the settings produce, and hints. */
#define QB_ENC_INFOS(X)                                                                            \
    X(InfStream, "%s Layer %d, %d Hz, %d kbit/s")                                                  \
    X(InfFrameSize, "Frame size %d bytes")                                                         \
    X(InfFrameSizePadded, "Frame size %d or %d bytes with padding")                                \
    X(InfEmphasis, "Emphasis only marks the stream; the input must be pre-emphasised")             \
    X(InfCrcAdvised, "CRC protection is advisable for %s")                                         \
    X(InfUsualFrequency, "%s mostly uses %d Hz")                                                   \
    X(InfNtscDvd, "NTSC discs need an AC-3 or LPCM track beside MPEG audio")

#define QB_ENC_MESSAGES(X)                                                                         \
    QB_ENC_ERRORS(X)                                                                               \
    QB_ENC_WARNINGS(X)                                                                             \
    QB_ENC_INFOS(X)

#ifdef __cplusplus
namespace qb::enc {

/* Message ids in list order: errors, then warnings, then information. */
enum Message : int {
#define QB_ENC_X(id, format) id,
    QB_ENC_MESSAGES(QB_ENC_X)
#undef QB_ENC_X
        MessageCount
};

// Each message adds one to the sum.
#define QB_ENC_X(id, format) +1 // NOLINT(bugprone-macro-parentheses)
inline constexpr int kErrorCount = 0 QB_ENC_ERRORS(QB_ENC_X);
inline constexpr int kWarningCount = 0 QB_ENC_WARNINGS(QB_ENC_X);
#undef QB_ENC_X

/* The formats, indexed by Message. */
inline constexpr const char* kMessageFormats[] = {
#define QB_ENC_X(id, format) format,
    QB_ENC_MESSAGES(QB_ENC_X)
#undef QB_ENC_X
};

/* The ids as texts, indexed by Message (for tests and diagnostics). */
inline constexpr const char* kMessageNames[] = {
#define QB_ENC_X(id, format) #id,
    QB_ENC_MESSAGES(QB_ENC_X)
#undef QB_ENC_X
};

static_assert(sizeof(kMessageFormats) / sizeof(kMessageFormats[0]) == MessageCount,
              "one format per message id");

constexpr bool isError(Message m)
{
    return m >= 0 && m < kErrorCount;
}
constexpr bool isWarning(Message m)
{
    return m >= kErrorCount && m < kErrorCount + kWarningCount;
}
constexpr bool isInfo(Message m)
{
    return m >= kErrorCount + kWarningCount && m < MessageCount;
}

/*
 * The conversion letter ('d' or 's') of the n-th conversion (counted from 0) in a format, 0 when
 * the format has fewer, or '?' when the format holds a conversion other than %d, %s, %%
 * before it (such a format is not allowed).
 */
constexpr char formatConversion(const char* format, int n)
{
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        if (*p != 'd' && *p != 's')
            return '?';
        if (n == 0)
            return *p;
        --n;
    }
    return 0;
}

/* Number of conversions in a format, or -1 when it holds one other than %d, %s, %%. */
constexpr int formatConversionCount(const char* format)
{
    int count = 0;
    for (char c = formatConversion(format, 0); c != 0; c = formatConversion(format, count)) {
        if (c == '?')
            return -1;
        ++count;
    }
    return count;
}

} // namespace qb::enc
#endif /* __cplusplus */

#endif /* QB_ENC_MESSAGES_H */
