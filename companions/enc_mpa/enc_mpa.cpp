// SPDX-License-Identifier: MIT
// qb_enc_mpa: the encoder library's preset defaults and settings check (call protocol in
// qb_enc_mpa.h, rules per preset in enc_presets.h, messages in enc_messages.h).
#include <cstdint>
#include <type_traits>

#include "enc_check.h"
#include "enc_messages.h"
#include "enc_presets.h"
#include "enc_tables.h"
#include "qb_enc_mpa.h"
#include "qb_export.h"

namespace qb::enc {
namespace {

// The conversion letter an argument type stands for in a message format.
template <typename T> constexpr char conversionOf()
{
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, int>)
        return 'd';
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        return 's';
    else
        return '!';
}

// True when the arguments match the format's conversions one for one, in order.
template <typename... Args> constexpr bool argumentsMatch(const char* format)
{
    constexpr char given[] = {conversionOf<Args>()..., '\0'};
    int n = 0;
    for (; given[n] != '\0'; ++n) {
        if (formatConversion(format, n) != given[n])
            return false;
    }
    return formatConversion(format, n) == 0;
}

// Sends the check's messages to the host's handlers and counts the errors. A handler that the
// host does not give is skipped; an error counts for the verdict all the same.
class Reporter
{
public:
    explicit Reporter(MPAGetResourceFn getResource)
        : error_(handler(getResource, "err_printf")), warning_(handler(getResource, "wrn_printf")),
          info_(handler(getResource, "inf_printf"))
    {
    }

    template <Message id, typename... Args> void error(Args... args)
    {
        static_assert(isError(id), "an error message");
        static_assert(argumentsMatch<Args...>(kMessageFormats[id]), "arguments fit the format");
        ++errors_;
        send(error_, kMessageFormats[id], args...);
    }

    template <Message id, typename... Args> void warning(Args... args)
    {
        static_assert(isWarning(id), "a warning message");
        static_assert(argumentsMatch<Args...>(kMessageFormats[id]), "arguments fit the format");
        send(warning_, kMessageFormats[id], args...);
    }

    template <Message id, typename... Args> void info(Args... args)
    {
        static_assert(isInfo(id), "an information message");
        static_assert(argumentsMatch<Args...>(kMessageFormats[id]), "arguments fit the format");
        send(info_, kMessageFormats[id], args...);
    }

    // A message at a preset's level: an error, a warning, or nothing.
    template <Message errorId, Message warningId, typename... Args>
    void atLevel(Level level, Args... args)
    {
        if (level == Level::Error)
            error<errorId>(args...);
        else if (level == Level::Warning)
            warning<warningId>(args...);
    }

    int errors() const { return errors_; }

private:
    static MPAMessageFn handler(MPAGetResourceFn getResource, const char* name)
    {
        return getResource ? reinterpret_cast<MPAMessageFn>(getResource(name)) : nullptr;
    }

    template <typename... Args> static void send(MPAMessageFn fn, const char* format, Args... args)
    {
        if (fn)
            fn(format, args...);
    }

    MPAMessageFn error_;
    MPAMessageFn warning_;
    MPAMessageFn info_;
    int errors_ = 0;
};

// The values of the settings that the check judges, with what follows from them.
struct Stream
{
    int32_t layer;
    int32_t mode;
    int32_t index;
    int32_t emphasis;
    int32_t frequency;
    bool layerValid;
    bool modeValid;
    bool frequencyValid;
    int32_t kbps;      // 0 unless layer, index and frequency are valid
    bool isoBitrateOk; // the Layer II bitrate/mode table holds (or does not apply)
};

void checkHeaderBits(Reporter& out, const MPASettings& s)
{
    if (s.extension != 0 && s.extension != 1)
        out.warning<WrnPrivateBit>(int{s.extension});
    if (s.error_protection != 0 && s.error_protection != 1)
        out.warning<WrnErrorProtection>(int{s.error_protection});
    if (s.copyright != 0 && s.copyright != 1)
        out.warning<WrnCopyrightBit>(int{s.copyright});
    if (s.original != 0 && s.original != 1)
        out.warning<WrnOriginalBit>(int{s.original});
}

// The rules that no MPEG-1/2 Layer I/II stream can break.
Stream checkEncodable(Reporter& out, const MPASettings& s, int32_t frequency)
{
    Stream st{};
    st.layer = s.audio_layer;
    st.mode = s.audio_mode;
    st.index = s.audio_bitrate;
    st.emphasis = s.emphasis;
    st.frequency = frequency;

    st.layerValid = st.layer == 1 || st.layer == 2;
    if (!st.layerValid)
        out.error<ErrLayer>(int{st.layer});
    st.modeValid = st.mode >= ModeStereo && st.mode <= ModeMono;
    if (!st.modeValid)
        out.error<ErrMode>(int{st.mode});
    if (s.psych_model != 1 && s.psych_model != 2)
        out.error<ErrPsychModel>(int{s.psych_model});
    if (st.emphasis == EmphasisReserved)
        out.error<ErrEmphasisReserved>();
    else if (st.emphasis < EmphasisNone || st.emphasis > EmphasisCcittJ17)
        out.error<ErrEmphasis>(int{st.emphasis});
    const bool indexValid = st.index >= kFirstBitrateIndex && st.index <= kLastBitrateIndex;
    if (!indexValid)
        out.error<ErrBitrateIndex>(int{st.index});
    st.frequencyValid = isValidFrequency(frequency);
    if (!st.frequencyValid)
        out.error<ErrFrequency>(int{frequency});
    checkHeaderBits(out, s);

    st.kbps = bitrateKbps(st.layer, st.index, frequency);
    st.isoBitrateOk = true;
    if (st.kbps != 0 && st.modeValid && st.layer == 2 && isMpeg1Frequency(frequency)) {
        if (st.mode == ModeMono && monoBitrateTooHigh(st.kbps)) {
            out.error<ErrMonoBitrate>(int{st.kbps});
            st.isoBitrateOk = false;
        } else if (st.mode != ModeMono && twoChannelBitrateTooLow(st.kbps)) {
            out.error<ErrTwoChannelBitrate>(int{st.kbps});
            st.isoBitrateOk = false;
        }
    }
    return st;
}

// Judges the frequency against the target's list; true when the target refuses it.
bool checkFrequency(Reporter& out, const Preset& p, const Stream& st)
{
    if (!st.frequencyValid || p.frequencies[0] == 0)
        return false;
    for (int32_t allowed : p.frequencies) {
        if (allowed == st.frequency)
            return false;
    }
    const Level level = st.frequency == p.toleratedFrequency ? Level::Warning : p.frequencyLevel;
    if (p.frequencies[1] == 0) {
        out.atLevel<ErrTargetFrequency, WrnTargetFrequency>(level, p.name, int{p.frequencies[0]},
                                                            int{st.frequency});
    } else {
        out.atLevel<ErrTargetFrequencies, WrnTargetFrequencies>(
            level, p.name, int{p.frequencies[0]}, int{p.frequencies[1]}, int{p.frequencies[2]},
            int{st.frequency});
    }
    return level == Level::Error;
}

// Video CD 1.1 takes 224 kbit/s stereo only; Video CD 2.0 also stereo 128, 192, 384 and mono
// 64, 96, 192 kbit/s. After a refused frequency the hint that Video CD 2.0 takes the bitrate
// is left out: no Video CD takes the stream.
void checkVideoCdBitrate(Reporter& out, const Preset& p, const Stream& st, bool frequencyRefused)
{
    const bool mono = st.mode == ModeMono;
    const int32_t k = st.kbps;
    const bool vcd20 =
        mono ? (k == 64 || k == 96 || k == 192) : (k == 128 || k == 192 || k == 224 || k == 384);
    if (!vcd20)
        out.error<ErrTargetModeBitrate>(p.name, int{k});
    else if ((mono || k != 224) && !frequencyRefused)
        out.warning<WrnVideoCd20>(int{k});
}

// The target's layer, bitrate and mode rules.
void checkStreamRules(Reporter& out, const Preset& p, const Stream& st, bool frequencyRefused)
{
    bool layerFits = true;
    if (st.layerValid && p.layer != 0 && st.layer != p.layer) {
        out.atLevel<ErrTargetLayer, WrnTargetLayer>(p.layerLevel, p.name, int{p.layer},
                                                    int{st.layer});
        layerFits = false;
    }
    // Bitrates of another layer's list mean nothing to the target's bitrate rules.
    if (st.kbps != 0 && st.modeValid && st.isoBitrateOk && layerFits) {
        if (p.bitrateKbps != 0 && st.kbps != p.bitrateKbps) {
            out.atLevel<ErrTargetBitrate, WrnTargetBitrate>(p.bitrateLevel, p.name,
                                                            int{p.bitrateKbps}, int{st.kbps});
        }
        if ((p.extras & VideoCdBitrates) != 0)
            checkVideoCdBitrate(out, p, st, frequencyRefused);
    }
    if (st.modeValid) {
        if (st.mode == ModeMono) {
            out.atLevel<ErrTargetMono, WrnTargetMono>(p.monoLevel, p.name);
        } else if (st.mode != ModeStereo && p.jointOrDualLevel != Level::None) {
            out.warning<WrnTargetStereo>(p.name);
        }
    }
    if (st.emphasis == Emphasis5015 || st.emphasis == EmphasisCcittJ17) {
        if (p.emphasisLevel == Level::Warning)
            out.warning<WrnTargetEmphasis>(p.name);
    }
}

void reportInformation(Reporter& out, const Preset& p, const MPASettings& s, const Stream& st)
{
    if (st.kbps != 0) {
        const char* standard = isLsfFrequency(st.frequency) ? "MPEG-2 LSF" : "MPEG-1";
        out.info<InfStream>(standard, int{st.layer}, int{st.frequency}, int{st.kbps});
        const FrameSize frame = frameSize(st.layer, st.kbps, st.frequency);
        if (frame.paddingBytes != 0)
            out.info<InfFrameSizePadded>(int{frame.bytes}, int{frame.bytes + frame.paddingBytes});
        else
            out.info<InfFrameSize>(int{frame.bytes});
    }
    if (st.emphasis == Emphasis5015 || st.emphasis == EmphasisCcittJ17)
        out.info<InfEmphasis>();
    if ((p.extras & Usual48k) != 0 && st.frequencyValid && st.frequency != 48000)
        out.info<InfUsualFrequency>(p.name, 48000);
    if ((p.extras & CrcAdvised) != 0 && s.error_protection == 0)
        out.info<InfCrcAdvised>(p.name);
    if ((p.extras & NtscDvdNote) != 0)
        out.info<InfNtscDvd>();
}

int32_t check(Reporter& out, const MPASettings* settings, int32_t presetNumber, int32_t frequency)
{
    if (settings == nullptr) {
        out.error<ErrNoSettings>();
        return 1;
    }
    const Preset* found = findPreset(presetNumber);
    const Preset& preset = found ? *found : genericMpeg2();
    if (found == nullptr)
        out.warning<WrnUnknownPreset>(int{presetNumber});
    else if (found->carries != nullptr)
        out.warning<WrnNoMpegAudio>(found->name, found->carries);

    const Stream st = checkEncodable(out, *settings, frequency);
    const bool frequencyRefused = checkFrequency(out, preset, st);
    checkStreamRules(out, preset, st, frequencyRefused);
    reportInformation(out, preset, *settings, st);
    return out.errors() == 0 ? 0 : 1;
}

} // namespace
} // namespace qb::enc

QB_EXPORT int32_t mpegOutAudioDefaults(MPASettings* settings, int32_t preset)
{
    using namespace qb::enc;
    if (settings == nullptr)
        return 1;
    const Preset* found = findPreset(preset);
    const Preset& p = found ? *found : genericMpeg2();
    // Only the nine named fields; the rest of the encoder block, audio_type and
    // audio_frequency stay as they are.
    settings->audio_mode = ModeStereo;
    settings->audio_layer = 2;
    settings->psych_model = 1;
    settings->audio_bitrate = defaultBitrateIndex(p, settings->audio_frequency);
    settings->emphasis = EmphasisNone;
    settings->extension = 0;
    settings->error_protection = 0;
    settings->copyright = 0;
    settings->original = 0;
    return 0;
}

int32_t qb::enc::checkSettings(MPAGetResourceFn getResource, const MPASettings* settings,
                               int32_t preset, int32_t frequency)
{
    Reporter out(getResource);
    return check(out, settings, preset, frequency);
}

QB_EXPORT int32_t mpegOutAudioChkSettings(MPAGetResourceFn get_resource,
                                          const MPASettings* settings, int32_t preset,
                                          int32_t frequency, int32_t /*reserved*/,
                                          void* /*reserved_ptr*/)
{
    return qb::enc::checkSettings(get_resource, settings, preset, frequency);
}
