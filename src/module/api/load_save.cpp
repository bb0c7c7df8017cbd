// SPDX-License-Identifier: MIT
#include "load_save.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <sys/stat.h>

#include "config_line.h"
#include "config_value.h"
#include "media_extensions.h"
#include "qb_result.h"
#include "stream_import.h"

const char* const kMpaSettingsSection = MPA_SETTINGS_SECTION;

namespace {

struct SettingsKey
{
    const char* key;
    std::size_t offset;
};

// The order of the transfers, and of the keys in a newly written file: the public header's.
#define QB_SETTINGS_KEY(field) {#field, offsetof(MPASettings, field)},
constexpr SettingsKey kSettingsKeys[] = {MPA_SETTINGS_KEYS(QB_SETTINGS_KEY)};
#undef QB_SETTINGS_KEY
static_assert(std::size(kSettingsKeys) == MPA_SETTINGS_KEY_COUNT);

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
    if (extensionIn(dot + 1, qb::files::kConfigExtensions, qb::files::kConfigExtensionCount))
        return PathKind::ConfigFile;
    if (extensionIn(dot + 1, qb::files::kMediaExtensions, qb::files::kMediaExtensionCount))
        return PathKind::MediaFile;
    return PathKind::Refused;
}

int32_t transferSettings(const char* mode, ConfigLine* lines, MPASettings* settings)
{
    int32_t result = qb::kResultOk;
    auto* base = reinterpret_cast<unsigned char*>(settings);
    for (const SettingsKey& k : kSettingsKeys) {
        if (cfgValue(lines, mode, kMpaSettingsSection, k.key, "int", base + k.offset, nullptr) !=
            qb::kResultOk)
            result = qb::kResultFailed;
    }
    return result;
}

int32_t MPAConfigLoad(MPASettings* settings, const char* path)
{
    if (!settings || !path)
        return MPA_RESULT_FAILED;
    switch (classifyPath(path)) {
    case PathKind::ConfigFile: {
        ConfigLine* lines = cfgReadFile(path);
        const bool enough = lines && lines->next;
        if (enough)
            transferSettings("load", lines, settings);
        cfgFreeLines(lines);
        return enough ? MPA_RESULT_OK : MPA_RESULT_FAILED;
    }
    case PathKind::MediaFile:
        return importStreamSettings(settings, path);
    case PathKind::Refused:
        break;
    }
    return MPA_RESULT_FAILED;
}

int32_t MPAConfigSave(MPASettings* settings, const char* path)
{
    if (!settings || !path || classifyPath(path) != PathKind::ConfigFile)
        return MPA_RESULT_FAILED;
    // An existing file that cannot be read would come back as an empty list, and the save would
    // replace all its other lines: refuse it instead.
    // Only a regular file (or none yet) can be replaced: a pipe, a device or a folder is refused
    // before anything opens it (opening a pipe would wait for a writer).
    struct stat info;
    if (stat(path, &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return MPA_RESULT_FAILED;
        if (std::FILE* probe = std::fopen(path, "re"))
            std::fclose(probe);
        else
            return MPA_RESULT_FAILED;
    } else if (errno != ENOENT) {
        return MPA_RESULT_FAILED;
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
    return cfgWriteFile(lines, path, 1) == qb::kResultOk ? MPA_RESULT_OK : MPA_RESULT_FAILED;
}
