// SPDX-License-Identifier: MIT
#include "settings_fields.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "messages.h"
#include "mpa_bitrates.h"

// The public header's keys, in its order.
#define QB_SETTINGS_FIELD(field) {#field, offsetof(MPASettings, field)},
// The keys and offsets come from the same macro list, so a name cannot drift from its field. The
// count must equal the length of that list: a shorter list would leave entries with a null key,
// which findField would pass to strcasecmp.
const SettingsField kSettingsFields[MPA_SETTINGS_KEY_COUNT] = {
    MPA_SETTINGS_KEYS(QB_SETTINGS_FIELD)};
#undef QB_SETTINGS_FIELD

// Reaches the field by its byte offset, so each key in the table must name an int32_t member. The
// reference is valid as long as settings is.
int32_t& fieldOf(MPASettings& settings, const SettingsField& field)
{
    return *reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(&settings) + field.offset);
}

// Case is ignored. The result points into the static table, so it stays valid and must not be
// freed; an unknown key gives nullptr.
const SettingsField* findField(const std::string& key)
{
    for (const SettingsField& f : kSettingsFields) {
        if (strcasecmp(f.key, key.c_str()) == 0)
            return &f;
    }
    return nullptr;
}

// Takes an optional sign, then decimal digits or 0x and hex digits. The base is set here rather
// than guessed by strtoll, so 010 is ten, not octal eight. On failure value is left untouched.
bool parseInteger(const std::string& text, int32_t& value)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    int base = 10;
    const char* digits = begin;
    bool negative = false;
    if (*digits == '-' || *digits == '+') {
        negative = *digits == '-';
        ++digits;
    }
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits += 2;
    }
    if (!*digits)
        return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(digits, &end, base);
    // strtoll accepts a sign of its own, so a second one, as in --5 or 0x-5, has to be refused
    // here.
    if (errno || *end || end == digits || *digits == '-' || *digits == '+' || *digits == ' ')
        return false;
    if (negative)
        parsed = -parsed;
    // The range is checked after the sign is applied: 2147483648 alone is too big, but -2147483648
    // fits.
    if (parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

namespace {

const char* const modeNames[] = {"stereo", "joint stereo", "dual channel", "mono"};
const char* const modeWords[] = {"stereo", "joint", "dual", "mono"};
const char* const emphasisNames[] = {"none", "50/15 us", "reserved", "CCITT J.17"};
// Indexed by the emphasis code. Code 2 has no short word, so a null entry must be checked before
// it is compared.
const char* const emphasisWords[] = {"none", "50/15", nullptr, "j17"};

bool is(const SettingsField& field, const char* key)
{
    return std::strcmp(field.key, key) == 0;
}

// A number with an optional k (thousands) or a decimal point before it: "48k", "44.1k",
// "192k"; scale multiplies the number before the k.
bool parseWithK(const std::string& text, double& value, bool& hadK)
{
    if (text.empty())
        return false;
    std::string digits = text;
    hadK = digits.back() == 'k' || digits.back() == 'K';
    if (hadK)
        digits.pop_back();
    // Only digits and points get through, which keeps signs, exponents, hex and words such as inf
    // away from strtod. Text with two points, such as 1.2.3, fails the end check below.
    if (digits.empty() || digits.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* end = nullptr;
    value = std::strtod(digits.c_str(), &end);
    return end && *end == '\0';
}

} // namespace

const char* modeName(int32_t mode)
{
    return mode >= 0 && mode <= 3 ? modeNames[mode] : "?";
}

const char* mpegVersionOf(int32_t hz)
{
    return qb::mpa::isLowerSamplingFrequency(hz) ? "2" : "1";
}

// Gives 0 when a Layer III code is outside 1 to 14, and meaningOf turns a 0 into an empty text.
// Layer III has its own table, with row 0 for the lower sampling frequencies and row 1 for the
// others.
int32_t bitrateKbpsOf(const MPASettings& s)
{
    if (s.audio_layer == 3) {
        if (s.audio_bitrate < 1 || s.audio_bitrate > 14)
            return 0;
        return qb::mpa::kLayer3BitratesKbps[qb::mpa::isLowerSamplingFrequency(s.audio_frequency)
                                                ? 0
                                                : 1][s.audio_bitrate];
    }
    return qb::mpa::bitrateKbps(s.audio_frequency, s.audio_layer == 1, s.audio_bitrate);
}

std::string meaningOf(const MPASettings& s, const SettingsField& field)
{
    // The cast only lets fieldOf be shared; the settings are read here, not changed.
    const int32_t v = fieldOf(const_cast<MPASettings&>(s), field);
    if (is(field, "audio_mode"))
        return v >= 0 && v <= 3 ? modeNames[v] : "";
    if (is(field, "audio_bitrate")) {
        const int32_t kbps = bitrateKbpsOf(s);
        return kbps ? std::to_string(kbps) + " kbit/s" : "";
    }
    if (is(field, "emphasis"))
        return v >= 0 && v <= 3 ? emphasisNames[v] : "";
    if (is(field, "audio_layer"))
        return v == 1 ? "Layer I" : v == 2 ? "Layer II" : v == 3 ? "Layer III" : "";
    if (is(field, "audio_frequency"))
        return v > 0 ? std::string("MPEG-") + mpegVersionOf(v) : "";
    return "";
}

// There are three outcomes. True with handled set means the code was stored in s; true with
// handled unset means text is a plain integer, which is not stored here; false means error is
// filled in. A bitrate is looked up by the layer and frequency already in s, so those must be set
// before it.
bool applyUnitValue(MPASettings& s, const SettingsField& field, const std::string& text,
                    bool& handled, std::string& error)
{
    handled = false;
    int32_t plain = 0;
    if (parseInteger(text, plain))
        return true;
    // A number too big for a code, or a code with stray characters: no unit.
    const bool numeric = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) ||
                                           text[0] == '-' || text[0] == '+');
    const bool withK = !text.empty() && (text.back() == 'k' || text.back() == 'K');
    if (numeric && !withK && text.find('.') == std::string::npos) {
        // The parameter named text hides the message function, hence the leading colons.
        error = ::text(Msg::BadValue, {field.key, "a 32-bit integer", text});
        return false;
    }
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (is(field, "audio_mode") || is(field, "emphasis")) {
        const bool mode = is(field, "audio_mode");
        for (int32_t i = 0; i < 4; ++i) {
            const char* word = mode ? modeWords[i] : emphasisWords[i];
            if ((word && lower == word) || lower == (mode ? modeNames[i] : emphasisNames[i])) {
                fieldOf(s, field) = i;
                handled = true;
                return true;
            }
        }
        error = ::text(Msg::BadValue,
                       {field.key,
                        mode ? "a code or stereo, joint, dual, mono" : "a code or none, 50/15, j17",
                        text});
        return false;
    }
    double number = 0;
    bool hadK = false;
    if (is(field, "audio_frequency") && parseWithK(lower, number, hadK)) {
        const double hz = hadK ? number * 1000 : number;
        for (int32_t rate : {16000, 22050, 24000, 32000, 44100, 48000}) {
            // With a k, the match is to the hundred hertz, so a shortened rate works: 22k gives
            // 220, the same as 22050 / 100, and stores 22050. But 44k gives 440 against 441 and is
            // refused. Without a k the rate must be exact.
            if (hz == rate || (hadK && static_cast<int32_t>(hz / 100) == rate / 100)) {
                fieldOf(s, field) = rate;
                handled = true;
                return true;
            }
        }
        error =
            ::text(Msg::BadValue, {field.key, "a code or 16k, 22.05k, 24k, 32k, 44.1k, 48k", text});
        return false;
    }
    if (is(field, "audio_bitrate") && parseWithK(lower, number, hadK) && hadK) {
        const bool layer1 = s.audio_layer == 1;
        const int32_t* list = qb::mpa::bitrateList(s.audio_frequency, layer1);
        std::string choices;
        for (int32_t i = 0; i < qb::mpa::kBitrateCount; ++i) {
            // The list is in kbit/s, so the number before the k is compared unscaled. What gets
            // stored is the code, the list position plus the first index, not the rate.
            if (number == list[i]) {
                fieldOf(s, field) = i + qb::mpa::kFirstBitrateIndex;
                handled = true;
                return true;
            }
            // Collected while searching, so that a failed search can name each rate on offer.
            choices += (i ? " " : "") + std::to_string(list[i]) + "k";
        }
        error = ::text(Msg::BadBitrate,
                       {text, layer1 ? "I" : "II", std::to_string(s.audio_frequency), choices});
        return false;
    }
    // Reached by fields that have no units, and by a frequency or bitrate whose text did not parse
    // as one.
    error = ::text(Msg::BadValue, {field.key, "a 32-bit integer", text});
    return false;
}
