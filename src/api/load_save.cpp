// SPDX-License-Identifier: MIT
#include "api/load_save.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <sys/stat.h>

#include "api/stream_import.h"
#include "config/config_line.h"
#include "config/config_value.h"

const char* const mpaSettingsSection = "MPA Settings";

namespace {

struct SettingsKey {
    const char* key;
    std::size_t offset;
};

// The order of the transfers, and of the keys in a newly written file.
constexpr SettingsKey settingsKeys[] = {
    {"audio_type", offsetof(MPASettings, audio_type)},
    {"audio_frequency", offsetof(MPASettings, audio_frequency)},
    {"audio_mode", offsetof(MPASettings, audio_mode)},
    {"audio_layer", offsetof(MPASettings, audio_layer)},
    {"psych_model", offsetof(MPASettings, psych_model)},
    {"audio_bitrate", offsetof(MPASettings, audio_bitrate)},
    {"emphasis", offsetof(MPASettings, emphasis)},
    {"extension", offsetof(MPASettings, extension)},
    {"error_protection", offsetof(MPASettings, error_protection)},
    {"copyright", offsetof(MPASettings, copyright)},
    {"original", offsetof(MPASettings, original)},
};

constexpr const char* configExtensions[] = {".cfg", ".ini"};
constexpr const char* mediaExtensions[] = {".m2p", ".m2t", ".m4p", ".mp2", ".mp4", ".mpa",
                                           ".mpeg", ".mpg", ".mxf", ".trp", ".ts", ".ifo"};

bool extensionIn(const char* extension, const char* const* list, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (strcasecmp(extension, list[i]) == 0)
            return true;
    }
    return false;
}

} // namespace

PathKind classifyPath(const char* path)
{
    if (!path)
        return PathKind::Refused;
    const char* dot = std::strrchr(path, '.');
    if (!dot)
        return PathKind::Refused;
    if (extensionIn(dot, configExtensions, std::size(configExtensions)))
        return PathKind::ConfigFile;
    if (extensionIn(dot, mediaExtensions, std::size(mediaExtensions)))
        return PathKind::MediaFile;
    return PathKind::Refused;
}

int32_t transferSettings(const char* mode, ConfigLine* lines, MPASettings* settings)
{
    int32_t result = 0;
    auto* base = reinterpret_cast<unsigned char*>(settings);
    for (const SettingsKey& k : settingsKeys)
        result |= cfgValue(lines, mode, mpaSettingsSection, k.key, "int", base + k.offset, nullptr);
    return result;
}

int32_t MPAConfigLoad(MPASettings* settings, const char* path)
{
    if (!settings || !path)
        return 1;
    switch (classifyPath(path)) {
    case PathKind::ConfigFile: {
        ConfigLine* lines = cfgReadFile(path);
        const bool enough = lines && lines->next;
        if (enough)
            transferSettings("load", lines, settings);
        cfgFreeLines(lines);
        return enough ? 0 : 1;
    }
    case PathKind::MediaFile:
        return importStreamSettings(settings, path);
    case PathKind::Refused:
        break;
    }
    return 1;
}

int32_t MPAConfigSave(MPASettings* settings, const char* path)
{
    if (!settings || !path || classifyPath(path) != PathKind::ConfigFile)
        return 1;
    // An existing file that cannot be read would come back as an empty list, and the save would
    // replace all its other lines: refuse it instead.
    // Only a regular file (or none yet) can be replaced: a pipe, a device or a folder is refused
    // before anything opens it (opening a pipe would wait for a writer).
    struct stat info;
    if (stat(path, &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return 1;
        if (std::FILE* probe = std::fopen(path, "re"))
            std::fclose(probe);
        else
            return 1;
    } else if (errno != ENOENT) {
        return 1;
    }
    // A file that holds a NUL byte is not a text file (a binary file named .cfg by mistake):
    // its lines cannot be given back as they were, so it is not replaced.
    int32_t holdsNul = 0;
    ConfigLine* lines = cfgReadFileChecked(path, &holdsNul);
    if (holdsNul) {
        cfgFreeLines(lines);
        return 1;
    }
    transferSettings("save", lines, settings);
    // The writer replaces the file atomically and reports whether it could; a save that could
    // not be completed is a failure, and the old file stays as it was.
    return cfgWriteFile(lines, path, 1);
}
