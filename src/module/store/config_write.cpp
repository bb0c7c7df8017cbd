// SPDX-License-Identifier: MIT
// The writer: formats the list and replaces the file atomically.
//
// The new text goes to a temporary file in the target's folder, which is flushed, synced once
// and renamed over the target; until the rename the old file is untouched, and on any failure
// the temporary file is removed. A symbolic link is followed to the file it names, so the link
// stays a link. SIGXFSZ is blocked while writing, so that a file-size limit makes the write fail
// instead of killing the host process.
#include "config_line.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MaxLinkHops = 40;

// Longest part of the target's name that goes into the temporary file's name, so that the
// temporary name stays within the folder's name limit.
constexpr std::size_t TempStemRoom = 200;

bool copyPath(char* out, std::size_t room, const char* text, std::size_t length)
{
    if (length >= room)
        return false;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

// Follows symbolic links from path to the file a save must replace. On success, target holds its
// path and exists tells whether it is there (a dangling link or a new file: not there).
bool resolveTarget(const char* path, char* target, std::size_t room, struct stat* info,
                   bool* exists)
{
    if (!copyPath(target, room, path, std::strlen(path)))
        return false;
    for (int hop = 0;; ++hop) {
        if (lstat(target, info) != 0) {
            *exists = false;
            return errno == ENOENT;
        }
        if (!S_ISLNK(info->st_mode)) {
            *exists = true;
            return true;
        }
        if (hop == MaxLinkHops)
            return false;
        char link[PATH_MAX];
        const ssize_t length = readlink(target, link, sizeof link);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link)
            return false;
        link[length] = '\0';
        if (link[0] == '/') {
            if (!copyPath(target, room, link, static_cast<std::size_t>(length)))
                return false;
        } else {
            // A relative link is relative to the folder that holds it.
            const char* slash = std::strrchr(target, '/');
            const std::size_t folderLength =
                slash ? static_cast<std::size_t>(slash - target) + 1 : 0;
            if (folderLength + static_cast<std::size_t>(length) >= room)
                return false;
            std::memcpy(target + folderLength, link, static_cast<std::size_t>(length) + 1);
        }
    }
}

// The process's file creation mask, read without changing it where the system allows.
mode_t currentUmask()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned int mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Writes every line; false when any write failed.
bool writeLines(std::FILE* out, const ConfigLine* lines, int32_t aligned)
{
    for (const ConfigLine* line = lines; line; line = line->next) {
        int result = 0;
        switch (line->kind) {
        case CfgSectionLine:
            result = std::fprintf(out, "\n[%s]", line->name);
            if (result >= 0 && line->comment[0])
                result = std::fprintf(out, " #%s", line->comment);
            break;
        case CfgKeyLine:
            result = std::fprintf(out, aligned ? "%-31s = %s" : "%s=%s", line->name, line->value);
            if (result >= 0 && line->comment[0])
                result = std::fprintf(out, " #%s", line->comment);
            break;
        default:
            result = std::fprintf(out, "%s", line->name);
            break;
        }
        if (result < 0 || std::fputc('\n', out) == EOF)
            return false;
    }
    return true;
}

// Writes the list into the open temporary file, flushes and syncs it, and closes it.
bool writeTempFile(int fd, const ConfigLine* lines, int32_t aligned)
{
    std::FILE* out = fdopen(fd, "w");
    if (!out) {
        close(fd);
        return false;
    }
    bool ok = writeLines(out, lines, aligned);
    ok = std::fflush(out) == 0 && ok;
    ok = ok && fsync(fileno(out)) == 0;
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

// Runs the writing with SIGXFSZ blocked in this thread; a signal that the writing raised is
// taken out before the old mask comes back, so it is never delivered.
bool writeTempFileGuarded(int fd, const ConfigLine* lines, int32_t aligned)
{
    sigset_t fileSize;
    sigset_t previous;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    if (pthread_sigmask(SIG_BLOCK, &fileSize, &previous) != 0) {
        close(fd);
        return false;
    }
    sigset_t pending;
    sigemptyset(&pending);
    const bool pendingBefore = sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;

    const bool ok = writeTempFile(fd, lines, aligned);

    if (!ok && !pendingBefore) {
        sigemptyset(&pending);
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1) {
            const timespec noWait = {0, 0};
            while (sigtimedwait(&fileSize, nullptr, &noWait) < 0 && errno == EINTR) {
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// Replaces the file at path with the text of the list; true when it was written.
bool replaceFile(const ConfigLine* lines, const char* path, int32_t aligned)
{
    if (!lines || !path || !path[0])
        return false;

    char target[PATH_MAX];
    struct stat info;
    bool exists = false;
    if (!resolveTarget(path, target, sizeof target, &info, &exists))
        return false;
    if (exists && !S_ISREG(info.st_mode))
        return false; // a folder, a device or a pipe is never replaced

    // The temporary file: ".<name>.XXXXXX" beside the target.
    const char* slash = std::strrchr(target, '/');
    const char* name = slash ? slash + 1 : target;
    if (!name[0])
        return false;
    const int folderLength = slash ? static_cast<int>(slash - target + 1) : 0;
    const int stemLength = static_cast<int>(std::min(std::strlen(name), TempStemRoom));
    char tempPath[PATH_MAX];
    const int tempLength = std::snprintf(tempPath, sizeof tempPath, "%.*s.%.*s.XXXXXX",
                                         folderLength, target, stemLength, name);
    if (tempLength < 0 || static_cast<std::size_t>(tempLength) >= sizeof tempPath)
        return false;

    const int fd = mkostemp(tempPath, O_CLOEXEC);
    if (fd < 0)
        return false;

    // The new file keeps the old one's owner (where allowed) and permission bits; a new file
    // gets the usual 0666 under the creation mask, not the temporary file's 0600.
    mode_t mode = 0666 & ~currentUmask();
    if (exists) {
        mode = info.st_mode & 07777;
        struct stat tempInfo;
        if (fstat(fd, &tempInfo) == 0 &&
            (tempInfo.st_uid != info.st_uid || tempInfo.st_gid != info.st_gid)) {
            if (fchown(fd, info.st_uid, info.st_gid) != 0) {
                // Not allowed to give the file away: it stays ours, which is what a new file
                // written by us would be too.
            }
        }
    }
    if (fchmod(fd, mode) != 0) {
        close(fd);
        unlink(tempPath);
        return false;
    }

    if (!writeTempFileGuarded(fd, lines, aligned) || rename(tempPath, target) != 0) {
        unlink(tempPath);
        return false;
    }
    return true;
}

} // namespace

int32_t cfgWriteFile(ConfigLine* lines, const char* path, int32_t aligned)
{
    const bool written = replaceFile(lines, path, aligned);
    cfgFreeLines(lines);
    return written ? 0 : 1;
}
