// SPDX-License-Identifier: MIT
// info, show and import: what the module says about itself and what it loads from a file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "commands.h"
#include "json_text.h"
#include "load_cause.h"
#include "messages.h"
#include "settings_fields.h"

namespace {

// The settings as "key": code pairs, in the header's order (the keys and values of show --json).
std::string settingsJsonMembers(MPASettings& settings)
{
    // Built without the outer braces, because printSettings prints the members as a whole object
    // while commandImport nests them under "settings". The separator goes before each member but
    // the first, so no comma trails.
    std::string out;
    for (std::size_t i = 0; i < std::size(kSettingsFields); ++i)
        out += std::string(i ? ", " : "") + "\"" + kSettingsFields[i].key +
               "\": " + std::to_string(fieldOf(settings, kSettingsFields[i]));
    return out;
}

void printSettings(MPASettings& settings, bool json)
{
    if (json) {
        std::printf("{%s}\n", settingsJsonMembers(settings).c_str());
        return;
    }
    for (const SettingsField& f : kSettingsFields) {
        // An empty meaning leaves just the number, without empty parentheses.
        const std::string meaning = meaningOf(settings, f);
        if (meaning.empty())
            std::printf("%-16s = %d\n", f.key, fieldOf(settings, f));
        else
            std::printf("%-16s = %d (%s)\n", f.key, fieldOf(settings, f), meaning.c_str());
    }
}

// Loads path into a zeroed record; false (with the cause reported) when the module refuses it.
bool loadInto(Module& module, const std::string& path, MPASettings& settings)
{
    // Both callers pass an uninitialized record, so it must be cleared before the module sees it.
    std::memset(&settings, 0, sizeof settings);
    if (module.load(&settings, path.c_str()) != MPA_RESULT_OK) {
        // Reported here, so the callers only return 1.
        report(Msg::FileCause, {path, loadCause(module, path)});
        return false;
    }
    // A Layer III stream loads, but this encoder cannot write what it describes.
    if (settings.audio_layer == 3 && hasMediaExtension(path))
        report(Msg::WarnLayer3, {path});
    // Layer III still counts as loaded: the warning does not change the exit code.
    return true;
}

} // namespace

int commandInfo(Module& module, const CommandLine&)
{
    // Relies on the codes being consecutive. The first one refused ends the command with 1, after
    // the earlier lines have been printed.
    for (int32_t code = MPA_INFO_NAME; code <= MPA_INFO_PLATFORM; ++code) {
        // Fresh and zeroed for each code, so nothing of the previous answer shows through.
        unsigned char buffer[128] = {};
        if (module.info(code, buffer) != MPA_RESULT_OK) {
            report(Msg::ModuleNoInfo, {std::to_string(code)});
            return 1;
        }
        if (code == MPA_INFO_INT0 || code == MPA_INFO_INT1) {
            int32_t value;
            // Copied rather than cast, since a byte array need not be aligned for an int32_t.
            std::memcpy(&value, buffer, sizeof value);
            std::printf("%d: %d\n", code, value);
        } else {
            // Ends the text within the buffer even if the module filled all 128 bytes, so printf
            // cannot run past it.
            buffer[sizeof buffer - 1] = '\0';
            std::printf("%d: %s\n", code, reinterpret_cast<char*>(buffer));
        }
    }
    return 0;
}

int commandShow(Module& module, const CommandLine& line)
{
    MPASettings settings;
    if (!loadInto(module, line.operands[0], settings))
        return 1;
    printSettings(settings, line.has("json"));
    return 0;
}

int commandImport(Module& module, const CommandLine& line)
{
    const std::string& path = line.operands[0];
    MPASettings settings;
    if (!loadInto(module, path, settings))
        return 1;
    const int32_t kbps = bitrateKbpsOf(settings);
    // Goes into the JSON below without quotes, so this text must itself be a valid JSON value,
    // unlike the mode, which jsonString quotes.
    const char* version = mpegVersionOf(settings.audio_frequency);
    if (line.has("json")) {
        std::printf("{\"file\": %s, \"settings\": {%s}, \"mpeg_version\": %s, \"layer\": %d, "
                    "\"sample_rate_hz\": %d, \"bitrate_kbps\": %d, \"mode\": %s, \"crc\": %s}\n",
                    jsonString(path).c_str(), settingsJsonMembers(settings).c_str(), version,
                    settings.audio_layer, settings.audio_frequency, kbps,
                    jsonString(modeName(settings.audio_mode)).c_str(),
                    settings.error_protection ? "true" : "false");
        return 0;
    }
    // The readable form lists the same fields as show, then sums them up in a line starting with
    // '#', a mark that the repeated-key scan of set skips.
    printSettings(settings, false);
    std::printf("# MPEG-%s Layer %d, %d Hz, %s, %d kbit/s%s\n", version, settings.audio_layer,
                settings.audio_frequency, modeName(settings.audio_mode), kbps,
                settings.error_protection ? ", CRC" : "");
    return 0;
}
