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
// the file it names, so the link stays a link. Every step works relative to the target's open
// folder, so the length of the path given never matters once the folder could be opened. The
// new file inherits the old one's owner, group, mode, ACL and user attributes (qb::files).
// SIGXFSZ is blocked while writing, so that a file-size limit makes the write fail instead of
// killing the host process.
#include "config_line.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_node.h"
#include "file_save.h"
#include "qb_result.h"

namespace {

using qb::files::SaveTarget;

// Writes every line; false when any write failed. A field is never read past its room, even
// when something wrote through a found value without a terminating zero.
bool writeLines(std::FILE* out, const ConfigLine* lines, int32_t aligned)
{
    char* scratch = nullptr;
    std::size_t scratchRoom = 0;
    bool ok = true;
    for (const ConfigLine* line = lines; ok && line; line = line->next) {
        int result = 0;
        const char* text = nullptr;
        std::size_t length = 0;
        const int asRead = cfgLineAsRead(line, &scratch, &scratchRoom, &text, &length);
        if (asRead < 0) {
            ok = false;
            break;
        }
        if (asRead) {
            // Every section header keeps an empty line before it.
            if (line->kind == kCfgSectionLine)
                result = std::fputc('\n', out) == EOF ? -1 : 0;
            if (result >= 0 && std::fwrite(text, 1, length, out) != length)
                result = -1;
        } else {
            switch (line->kind) {
            case kCfgSectionLine:
                result = std::fprintf(out, "\n[%.511s]", line->name);
                if (result >= 0 && line->comment[0])
                    result = std::fprintf(out, " #%.511s", line->comment);
                break;
            case kCfgKeyLine:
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
            ok = false;
    }
    std::free(scratch);
    return ok;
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

// Gives the unnamed file open as fd the name name in the target's folder; fails with EEXIST when
// that name exists.
int linkUnnamed(int fd, const SaveTarget& target, const char* name)
{
    if (linkat(fd, "", target.folder, name, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return -1;
    // AT_EMPTY_PATH needs a capability that an ordinary process lacks; the file's entry under
    // /proc names the same file.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, procPath, target.folder, name, AT_SYMLINK_FOLLOW);
}

// Removes the temporary files of the target that a process killed while saving it left behind:
// those whose process is gone. A kill can leave one in the moment between naming the file and
// renaming it (and, without unnamed files, while it is written); the next save removes it.
void removeStaleTemporaries(const SaveTarget& target)
{
    const int folder = openat(target.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR* entries = fdopendir(folder);
    if (!entries) {
        close(folder);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        long pid = 0;
        if (!qb::files::isTemporaryNameOf(entry->d_name, target.name, &pid))
            continue;
        if (pid == static_cast<long>(getpid()))
            continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // its process still runs (or is not ours to ask): it may be saving now
        struct stat info;
        if (fstatat(dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
}

enum class Outcome { Written, Failed, Unsupported };

// The new file's metadata and text.
bool fillTempFile(int fd, const ConfigLine* lines, const SaveTarget& target, int32_t aligned)
{
    return qb::files::inheritFileFacts(fd, target) == qb::kResultOk &&
           writeTempFileGuarded(fd, lines, aligned);
}

// The save through an unnamed temporary file in the target's folder. Unsupported when the
// folder's file system has no unnamed files or they cannot be given a name; nothing is left then.
Outcome replaceThroughUnnamed(const ConfigLine* lines, const SaveTarget& target, int32_t aligned)
{
    const int fd = openat(target.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Outcome::Unsupported
                                                                         : Outcome::Failed;
    if (!fillTempFile(fd, lines, target, aligned)) {
        close(fd);
        return Outcome::Failed;
    }
    // A new target takes the file under its own name: no temporary name is ever seen.
    if (!target.exists && linkUnnamed(fd, target, target.name) == 0) {
        close(fd);
        return Outcome::Written;
    }
    if (!target.exists && errno != EEXIST) {
        close(fd);
        return errno == ENOENT || errno == EPERM || errno == EOPNOTSUPP ? Outcome::Unsupported
                                                                        : Outcome::Failed;
    }
    char tempName[qb::files::kNameRoom];
    int linked = -1;
    for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
        if (qb::files::temporaryName(target.name, tempName, sizeof tempName) != qb::kResultOk)
            break;
        linked = linkUnnamed(fd, target, tempName);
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
    if (renameat(target.folder, tempName, target.folder, target.name) != 0) {
        unlinkat(target.folder, tempName, 0);
        return Outcome::Failed;
    }
    return Outcome::Written;
}

// The save through a named temporary file, for file systems without unnamed files.
bool replaceThroughNamed(const ConfigLine* lines, const SaveTarget& target, int32_t aligned)
{
    char tempName[qb::files::kNameRoom];
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        if (qb::files::temporaryName(target.name, tempName, sizeof tempName) != qb::kResultOk)
            return false;
        fd = openat(target.folder, tempName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    const bool ok = fillTempFile(fd, lines, target, aligned);
    close(fd);
    if (!ok || renameat(target.folder, tempName, target.folder, target.name) != 0) {
        unlinkat(target.folder, tempName, 0);
        return false;
    }
    return true;
}

// Replaces the file at path with the text of the list; true when it was written.
bool replaceFile(const ConfigLine* lines, const char* path, int32_t aligned)
{
    if (!lines || !path || !path[0])
        return false;
    SaveTarget target;
    if (qb::files::openSaveTarget(path, &target) != qb::kResultOk)
        return false;
    bool written = false;
    // A folder, a device or a pipe is never replaced, nor a file that may not be written.
    if ((!target.exists || target.facts.regular) &&
        qb::files::checkWritable(target) == qb::kResultOk) {
        removeStaleTemporaries(target);
        switch (replaceThroughUnnamed(lines, target, aligned)) {
        case Outcome::Written:
            written = true;
            break;
        case Outcome::Failed:
            break;
        case Outcome::Unsupported:
            written = replaceThroughNamed(lines, target, aligned);
            break;
        }
    }
    qb::files::closeSaveTarget(&target);
    return written;
}

} // namespace

int32_t cfgWriteFile(ConfigLine* lines, const char* path, int32_t aligned)
{
    const bool written = replaceFile(lines, path, aligned);
    cfgFreeLines(lines);
    return written ? 0 : 1;
}
