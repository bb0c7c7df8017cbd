// SPDX-License-Identifier: MIT
// The writer: formats the list and replaces the file atomically.
//
// The new text goes to a temporary file in the target's folder, which is flushed and synced
// once; until the rename the old file is untouched. Where the folder's file system has unnamed
// files (O_TMPFILE), the temporary file has no name while it is written: a process killed then
// leaves nothing behind. It is given a name only right before the rename over the target (a new
// target is linked directly under its own name, with no temporary name at all), so the one
// moment that can leave a stray temporary file is the one between those two calls. Elsewhere a
// named temporary file is written and renamed, and a kill while it is written leaves it behind.
// Temporary names are ".<name>.<pid>.XXXXXX"; each save first removes those of its target whose
// process is gone. On any failure the temporary file is removed. A symbolic link is followed to
// the file it names, so the link stays a link. SIGXFSZ is blocked while writing, so that a
// file-size limit makes the write fail instead of killing the host process.
#include "config/config_line.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config_node.h"

namespace {

constexpr int MaxLinkHops = 40;

// Longest part of the target's name that goes into the temporary file's name, so that the
// temporary name stays within the folder's name limit.
constexpr std::size_t TempStemRoom = 200;

// The random end of a temporary file's name: six characters, as mkostemp makes them too.
constexpr int TempTailLength = 6;
const char* const TempTailCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
const char* const TempTailAnyCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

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

// Whether the line is written as it was read: it was read, and its fields still say what the
// reader made of that text (no set changed them, nothing wrote through a found value).
bool writtenAsRead(const ConfigLine* line)
{
    const auto* node = reinterpret_cast<const ConfigNode*>(line);
    if (!node->readText)
        return false;
    ConfigLine fields;
    if (cfgParseLine(node->readText, node->readLength, &fields) != line->kind)
        return false;
    return std::strncmp(fields.name, line->name, CfgFieldSize) == 0 &&
           std::strncmp(fields.value, line->value, CfgFieldSize) == 0 &&
           std::strncmp(fields.comment, line->comment, CfgFieldSize) == 0;
}

// Writes every line; false when any write failed. A field is never read past its room, even
// when something wrote through a found value without a terminating zero.
bool writeLines(std::FILE* out, const ConfigLine* lines, int32_t aligned)
{
    for (const ConfigLine* line = lines; line; line = line->next) {
        int result = 0;
        if (writtenAsRead(line)) {
            const auto* node = reinterpret_cast<const ConfigNode*>(line);
            // Every section header keeps an empty line before it.
            if (line->kind == CfgSectionLine)
                result = std::fputc('\n', out) == EOF ? -1 : 0;
            if (result >= 0 &&
                std::fwrite(node->readText, 1, node->readLength, out) != node->readLength)
                result = -1;
        } else {
            switch (line->kind) {
            case CfgSectionLine:
                result = std::fprintf(out, "\n[%.511s]", line->name);
                if (result >= 0 && line->comment[0])
                    result = std::fprintf(out, " #%.511s", line->comment);
                break;
            case CfgKeyLine:
                result = std::fprintf(out, aligned ? "%-31.511s = %.511s" : "%.511s=%.511s",
                                      line->name, line->value);
                if (result >= 0 && line->comment[0])
                    result = std::fprintf(out, " #%.511s", line->comment);
                break;
            default:
                result = std::fprintf(out, "%.511s", line->name);
                break;
            }
        }
        if (result < 0 || std::fputc('\n', out) == EOF)
            return false;
    }
    return true;
}

// Writes the list into the open temporary file, flushes and syncs it; fd stays open.
bool writeTempFile(int fd, const ConfigLine* lines, int32_t aligned)
{
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    std::FILE* out = fdopen(copy, "w");
    if (!out) {
        close(copy);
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
    if (pthread_sigmask(SIG_BLOCK, &fileSize, &previous) != 0)
        return false;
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

// Gives the permission bits and, where allowed, the owner: the new file keeps the old one's, a
// new file gets the usual 0666 under the creation mask, not the temporary file's 0600.
bool setModeAndOwner(int fd, bool exists, const struct stat& info)
{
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
    return fchmod(fd, mode) == 0;
}

// Gives the unnamed file open as fd the name path; fails with EEXIST when path exists.
int linkUnnamed(int fd, const char* path)
{
    if (linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return -1;
    // AT_EMPTY_PATH needs a capability that an ordinary process lacks; the file's entry under
    // /proc names the same file.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, procPath, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

// The temporary files of a target are named "<folder>.<name>.<pid>." and six characters, <name>
// cut at TempStemRoom characters and <pid> the id of the process that writes them.
bool tempName(char* out, std::size_t room, const char* target, bool random)
{
    const char* slash = std::strrchr(target, '/');
    const char* name = slash ? slash + 1 : target;
    const int folderLength = slash ? static_cast<int>(slash - target + 1) : 0;
    const int stemLength = static_cast<int>(std::min(std::strlen(name), TempStemRoom));
    char tail[TempTailLength + 1] = "XXXXXX";
    if (random) {
        static unsigned int counter = 0;
        timespec now = {0, 0};
        clock_gettime(CLOCK_REALTIME, &now);
        unsigned long bits = static_cast<unsigned long>(now.tv_nsec) ^
                             (static_cast<unsigned long>(getpid()) << 12) ^
                             (++counter * 2654435761u);
        for (int i = 0; i < TempTailLength; ++i) {
            tail[i] = TempTailCharacters[bits % 36];
            bits /= 36;
        }
    }
    const int length = std::snprintf(out, room, "%.*s.%.*s.%ld.%s", folderLength, target,
                                     stemLength, name, static_cast<long>(getpid()), tail);
    return length > 0 && static_cast<std::size_t>(length) < room;
}

// Removes the temporary files of target that a process killed while saving it left behind: those
// whose process is gone. A kill can leave one in the moment between naming the file and renaming
// it (and, without unnamed files, while it is written); the next save of the file removes it.
void removeStaleTemporaries(const char* target)
{
    const char* slash = std::strrchr(target, '/');
    const char* name = slash ? slash + 1 : target;
    char folder[PATH_MAX];
    if (!slash)
        std::strcpy(folder, ".");
    else if (!copyPath(folder, sizeof folder, target,
                       slash == target ? 1 : static_cast<std::size_t>(slash - target)))
        return;
    char prefix[TempStemRoom + 3];
    std::snprintf(prefix, sizeof prefix, ".%.*s.", static_cast<int>(TempStemRoom), name);
    const std::size_t prefixLength = std::strlen(prefix);

    DIR* entries = opendir(folder);
    if (!entries)
        return;
    while (const dirent* entry = readdir(entries)) {
        const char* e = entry->d_name;
        if (std::strncmp(e, prefix, prefixLength) != 0)
            continue;
        // "<pid>." and six characters after the prefix, and nothing else.
        const char* p = e + prefixLength;
        const std::size_t digits = std::strspn(p, "0123456789");
        if (digits == 0 || digits > 9 || p[digits] != '.')
            continue;
        const char* tail = p + digits + 1;
        if (std::strlen(tail) != TempTailLength ||
            std::strspn(tail, TempTailAnyCharacters) != TempTailLength)
            continue;
        const long pid = std::strtol(p, nullptr, 10);
        if (pid <= 0 || pid == static_cast<long>(getpid()))
            continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // its process still runs (or is not ours to ask): it may be saving now
        struct stat info;
        if (fstatat(dirfd(entries), e, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            unlinkat(dirfd(entries), e, 0);
    }
    closedir(entries);
}

enum class Outcome { Written, Failed, Unsupported };

// The save through an unnamed temporary file in the target's folder. Unsupported when the
// folder's file system has no unnamed files or they cannot be given a name; nothing is left then.
Outcome replaceThroughUnnamed(const ConfigLine* lines, const char* target, bool exists,
                              const struct stat& info, int32_t aligned)
{
    const char* slash = std::strrchr(target, '/');
    char folder[PATH_MAX];
    if (!slash)
        std::strcpy(folder, ".");
    else if (!copyPath(folder, sizeof folder, target,
                       slash == target ? 1 : static_cast<std::size_t>(slash - target)))
        return Outcome::Failed;
    const int fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Outcome::Unsupported
                                                                         : Outcome::Failed;
    if (!setModeAndOwner(fd, exists, info) || !writeTempFileGuarded(fd, lines, aligned)) {
        close(fd);
        return Outcome::Failed;
    }
    // A new target takes the file under its own name: no temporary name is ever seen.
    if (!exists && linkUnnamed(fd, target) == 0) {
        close(fd);
        return Outcome::Written;
    }
    if (!exists && errno != EEXIST) {
        close(fd);
        return errno == ENOENT || errno == EPERM || errno == EOPNOTSUPP ? Outcome::Unsupported
                                                                        : Outcome::Failed;
    }
    char tempPath[PATH_MAX];
    int linked = -1;
    for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
        if (!tempName(tempPath, sizeof tempPath, target, true))
            break;
        linked = linkUnnamed(fd, tempPath);
        if (linked != 0 && errno != EEXIST)
            break;
    }
    const int linkError = errno;
    close(fd);
    if (linked != 0)
        return linkError == ENOENT || linkError == EPERM || linkError == EOPNOTSUPP
                   ? Outcome::Unsupported
                   : Outcome::Failed;
    // The only moment that can leave a named temporary file behind: between the link and here.
    if (rename(tempPath, target) != 0) {
        unlink(tempPath);
        return Outcome::Failed;
    }
    return Outcome::Written;
}

// The save through a named temporary file, for file systems without unnamed files.
bool replaceThroughNamed(const ConfigLine* lines, const char* target, bool exists,
                         const struct stat& info, int32_t aligned)
{
    char tempPath[PATH_MAX];
    if (!tempName(tempPath, sizeof tempPath, target, false))
        return false;
    const int fd = mkostemp(tempPath, O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = setModeAndOwner(fd, exists, info) && writeTempFileGuarded(fd, lines, aligned);
    close(fd);
    if (!ok || rename(tempPath, target) != 0) {
        unlink(tempPath);
        return false;
    }
    return true;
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
    const char* slash = std::strrchr(target, '/');
    if (!(slash ? slash + 1 : target)[0])
        return false;

    removeStaleTemporaries(target);
    switch (replaceThroughUnnamed(lines, target, exists, info, aligned)) {
    case Outcome::Written:
        return true;
    case Outcome::Failed:
        return false;
    case Outcome::Unsupported:
        break;
    }
    return replaceThroughNamed(lines, target, exists, info, aligned);
}

} // namespace

int32_t cfgWriteFile(ConfigLine* lines, const char* path, int32_t aligned)
{
    const bool written = replaceFile(lines, path, aligned);
    cfgFreeLines(lines);
    return written ? 0 : 1;
}
