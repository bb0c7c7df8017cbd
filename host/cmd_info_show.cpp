// SPDX-License-Identifier: MIT
// info, show and import: what the module says about itself and what it loads from a file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "commands.h"
#include "mpa_bitrates.h"
#include "settings_fields.h"

namespace {

void printSettings(MPASettings& settings, bool json)
{
    if (json) {
        std::printf("{");
        for (std::size_t i = 0; i < std::size(settingsFields); ++i)
            std::printf("%s\"%s\": %d", i ? ", " : "", settingsFields[i].key,
                        fieldOf(settings, settingsFields[i]));
        std::printf("}\n");
        return;
    }
    for (const SettingsField& f : settingsFields)
        std::printf("%-16s = %d\n", f.key, fieldOf(settings, f));
}

// Loads path into a zeroed record; false (with the error reported) when the module refuses it.
bool loadInto(Module& module, const std::string& path, MPASettings& settings)
{
    std::memset(&settings, 0, sizeof settings);
    if (module.load(&settings, path.c_str()) != MPA_RESULT_OK) {
        reportError("cannot load " + path +
                    ": not a readable settings file (.cfg, .ini) or MPEG media file");
        return false;
    }
    return true;
}

const char* modeName(int32_t mode)
{
    static const char* const names[] = {"stereo", "joint stereo", "dual channel", "mono"};
    return mode >= 0 && mode <= 3 ? names[mode] : "?";
}

// kbit/s of the record's bitrate index, in the list its layer and frequency pick; 0 outside 1..14.
int bitrateKbps(int32_t layer, int32_t frequency, int32_t index)
{
    return qb::mpa::bitrateKbps(frequency, layer == 1, index);
}

} // namespace

int commandInfo(Module& module, const Args& args)
{
    if (!args.empty()) {
        reportError("info takes no arguments");
        return 2;
    }
    for (int32_t code = MPA_INFO_NAME; code <= MPA_INFO_PLATFORM; ++code) {
        unsigned char buffer[128] = {};
        if (module.info(code, buffer) != MPA_RESULT_OK) {
            reportError("the module does not answer information code " + std::to_string(code));
            return 1;
        }
        if (code == MPA_INFO_INT0 || code == MPA_INFO_INT1) {
            int32_t value;
            std::memcpy(&value, buffer, sizeof value);
            std::printf("%d: %d\n", code, value);
        } else {
            std::printf("%d: %s\n", code, reinterpret_cast<char*>(buffer));
        }
    }
    return 0;
}

int commandShow(Module& module, const Args& args)
{
    bool json = false;
    std::string path;
    for (const std::string& a : args) {
        if (a == "--json")
            json = true;
        else if (path.empty())
            path = a;
        else {
            reportError("show takes one file");
            return 2;
        }
    }
    if (path.empty()) {
        reportError("show needs a file");
        return 2;
    }
    MPASettings settings;
    if (!loadInto(module, path, settings))
        return 1;
    printSettings(settings, json);
    return 0;
}

int commandImport(Module& module, const Args& args)
{
    if (args.size() != 1) {
        reportError("import needs one media file");
        return 2;
    }
    MPASettings settings;
    if (!loadInto(module, args[0], settings))
        return 1;
    printSettings(settings, false);
    std::printf("# MPEG-%s Layer %d, %d Hz, %s, %d kbit/s%s\n",
                qb::mpa::isLowerSamplingFrequency(settings.audio_frequency) ? "2" : "1",
                settings.audio_layer, settings.audio_frequency, modeName(settings.audio_mode),
                bitrateKbps(settings.audio_layer, settings.audio_frequency, settings.audio_bitrate),
                settings.error_protection ? ", CRC" : "");
    return 0;
}
