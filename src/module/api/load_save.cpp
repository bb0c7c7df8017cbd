// SPDX-License-Identifier: MIT
#include "load_save.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

#include "config_line.h"
#include "config_value.h"
#include "file_save.h"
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

namespace {

// Saves of this module's threads go one at a time: the lock file's flock would keep them apart
// too, but a thread must not take a lock that this process's host holds for another thread as
// its own (see saveLocked).
std::timed_mutex saveMutex;

// Reads the file, sets the eleven keys and replaces it, all under the file's lock: whatever
// another writer saved before the lock was taken is read and kept.
int32_t saveUnderLock(MPASettings* settings, const char* path)
{
    // Only a regular file (or none yet) can be replaced: a pipe, a device or a folder is refused
    // before anything opens it (opening a pipe would wait for a writer).
    struct stat info;
    if (stat(path, &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return qb::kResultFailed;
    } else if (errno != ENOENT) {
        return qb::kResultFailed;
    }
    // An existing file that cannot be read whole would come back short, and the save would
    // replace the lines it lost: a read error, a lack of memory or a line too large to hold
    // fails the save instead. A file that holds a NUL byte is not a text file (a binary file
    // named .cfg by mistake): its lines cannot be given back as they were, so it is not replaced.
    int32_t holdsNul = 0;
    ConfigLine* lines = nullptr;
    const int32_t read = cfgReadFileResult(path, &lines, &holdsNul);
    if (read != qb::kResultOk)
        return read;
    if (holdsNul) {
        cfgFreeLines(lines);
        return qb::kResultFailed;
    }
    // On "save" a transfer fails only when memory for a value runs out: the list would lack it.
    if (transferSettings("save", lines, settings) != qb::kResultOk) {
        cfgFreeLines(lines);
        return qb::kResultNoMemory;
    }
    // The writer replaces the file atomically and reports whether it could; a save that could
    // not be completed is a failure, and the old file stays as it was.
    return cfgWriteFile(lines, path, 1);
}

int32_t saveLocked(MPASettings* settings, const char* path)
{
    qb::files::SaveTarget target;
    if (qb::files::openSaveTarget(path, &target) != qb::kResultOk)
        return qb::kResultFailed;
    int32_t result = qb::files::checkWritable(target);
    qb::files::SaveLock lock;
    // A lock that this process holds is its host's (mpa-config set holds it across its load and
    // this save); one of another process is waited for, up to the bound.
    if (result == qb::kResultOk)
        result = qb::files::lockSaveTarget(target, qb::files::kLockOrThisProcess, &lock);
    qb::files::closeSaveTarget(&target);
    if (result != qb::kResultOk)
        return result;
    result = saveUnderLock(settings, path);
    qb::files::unlockSaveTarget(&lock);
    return result;
}

} // namespace

int32_t MPAConfigSave(MPASettings* settings, const char* path)
{
    if (!settings || !path || classifyPath(path) != PathKind::ConfigFile)
        return MPA_RESULT_FAILED;
    std::unique_lock<std::timed_mutex> serial(saveMutex, std::defer_lock);
    if (!serial.try_lock_for(std::chrono::milliseconds(qb::files::kLockWaitMilliseconds)))
        return MPA_RESULT_FAILED;
    return saveLocked(settings, path) == qb::kResultOk ? MPA_RESULT_OK : MPA_RESULT_FAILED;
}
