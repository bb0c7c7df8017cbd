// SPDX-License-Identifier: MIT
// replaceFile (file_save.h) on POSIX systems (Linux).
//
// The new content goes to a temporary file in the target's folder, which is flushed and synced
// once; until the rename the old file is untouched. Where the folder's file system has unnamed
// files (O_TMPFILE), the temporary file has no name while it is written: a process killed then
// leaves nothing behind. It is given a name only right before the rename over the target (a new
// target is linked directly under its own name, with no temporary name at all), so the one
// moment that can leave a stray temporary file is the one between those two calls. Elsewhere a
// named temporary file is written and renamed, and a kill while it is written leaves it behind.
// Temporary names are temporaryName's; each save first removes those of its target whose
// process is gone. On any failure the temporary file is removed. Every step works relative to
// the target's open folder, so the length of the path given never matters once the folder could
// be opened. SIGXFSZ is blocked while writing, so that a file-size limit makes the write fail
// instead of killing the host process.
#include "file_save.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qb_result.h"

namespace qb::files {

namespace {

int folderOf(const SaveTarget& target)
{
    return static_cast<int>(target.folder);
}

// Writes the content into the open temporary file, flushes and syncs it; fd stays open.
bool writeTempFile(int fd, ContentWriter write, void* context)
{
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    std::FILE* out = fdopen(copy, "w");
    if (!out) {
        close(copy);
        return false;
    }
    bool ok = write(out, context);
    ok = std::fflush(out) == 0 && ok;
    ok = ok && fsync(fileno(out)) == 0;
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

// Runs the writing with SIGXFSZ blocked in this thread; a signal that the writing raised is
// taken out before the old mask comes back, so it is never delivered.
bool writeTempFileGuarded(int fd, ContentWriter write, void* context)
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

    const bool ok = writeTempFile(fd, write, context);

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
    if (linkat(fd, "", folderOf(target), name, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return -1;
    // AT_EMPTY_PATH needs a capability that an ordinary process lacks; the file's entry under
    // /proc names the same file.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, procPath, folderOf(target), name, AT_SYMLINK_FOLLOW);
}

// Removes the temporary files of the target that a process killed while saving it left behind:
// those whose process is gone. A kill can leave one in the moment between naming the file and
// renaming it (and, without unnamed files, while it is written); the next save removes it.
void removeStaleTemporaries(const SaveTarget& target)
{
    const int folder = openat(folderOf(target), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR* entries = fdopendir(folder);
    if (!entries) {
        close(folder);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        long pid = 0;
        if (!isTemporaryNameOf(entry->d_name, target.name, &pid))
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
bool fillTempFile(int fd, const SaveTarget& target, ContentWriter write, void* context)
{
    return inheritFileFacts(fd, target) == kResultOk && writeTempFileGuarded(fd, write, context);
}

// The save through an unnamed temporary file in the target's folder. Unsupported when the
// folder's file system has no unnamed files or they cannot be given a name; nothing is left then.
Outcome replaceThroughUnnamed(const SaveTarget& target, ContentWriter write, void* context)
{
    const int fd = openat(folderOf(target), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Outcome::Unsupported
                                                                         : Outcome::Failed;
    if (!fillTempFile(fd, target, write, context)) {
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
    char tempName[kNameRoom];
    int linked = -1;
    for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
        if (temporaryName(target.name, tempName, sizeof tempName) != kResultOk)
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
    if (renameat(folderOf(target), tempName, folderOf(target), target.name) != 0) {
        unlinkat(folderOf(target), tempName, 0);
        return Outcome::Failed;
    }
    return Outcome::Written;
}

// The save through a named temporary file, for file systems without unnamed files.
bool replaceThroughNamed(const SaveTarget& target, ContentWriter write, void* context)
{
    char tempName[kNameRoom];
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        if (temporaryName(target.name, tempName, sizeof tempName) != kResultOk)
            return false;
        fd = openat(folderOf(target), tempName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    const bool ok = fillTempFile(fd, target, write, context);
    close(fd);
    if (!ok || renameat(folderOf(target), tempName, folderOf(target), target.name) != 0) {
        unlinkat(folderOf(target), tempName, 0);
        return false;
    }
    return true;
}

// The temporary files of the pending files that asked for it (a batch of encodes writes several
// at once), for the signal handler: in slots of their folder and a fixed buffer for the name,
// each filled before it is marked used and unmarked before it is freed. The handlers stay
// installed while any slot is used.
constexpr int kSlotCount = kMaxPendingFilesOnSignals;
int slotFolder[kSlotCount];
char slotName[kSlotCount][kNameRoom];
volatile sig_atomic_t slotUsed[kSlotCount];
std::mutex slotMutex;
int slotsInUse = 0;

const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removeTemporariesAndDie(int sig)
{
    for (int i = 0; i < kSlotCount; ++i) {
        if (slotUsed[i])
            unlinkat(slotFolder[i], slotName[i], 0);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void installHandlers(bool on)
{
    for (int sig : kCleanupSignals) {
        struct sigaction action
        {
        };
        action.sa_handler = on ? removeTemporariesAndDie : SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

// Gives the pending file's temporary name to the signal handler; false when every slot is taken.
bool takeSignalSlot(const PendingFile& pending)
{
    std::lock_guard<std::mutex> lock(slotMutex);
    for (int i = 0; i < kSlotCount; ++i) {
        if (slotUsed[i])
            continue;
        slotFolder[i] = folderOf(pending.target);
        std::memcpy(slotName[i], pending.temporaryName, sizeof slotName[i]);
        slotUsed[i] = 1;
        if (slotsInUse++ == 0)
            installHandlers(true);
        return true;
    }
    return false;
}

// Takes the pending file's temporary name from the signal handler, when it was there.
void releaseSignalSlot(const PendingFile& pending)
{
    std::lock_guard<std::mutex> lock(slotMutex);
    for (int i = 0; i < kSlotCount; ++i) {
        if (!slotUsed[i] || slotFolder[i] != folderOf(pending.target) ||
            std::strcmp(slotName[i], pending.temporaryName) != 0)
            continue;
        slotUsed[i] = 0;
        if (--slotsInUse == 0)
            installHandlers(false);
        return;
    }
}

} // namespace

int32_t beginPendingFile(SaveTarget* target, int32_t removeOnSignals, PendingFile* pending)
{
    pending->target = *target;
    target->folder = -1;
    pending->handle = -1;
    pending->temporaryName[0] = '\0';
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        if (temporaryName(pending->target.name, pending->temporaryName,
                          sizeof pending->temporaryName) != kResultOk)
            break;
        fd = openat(folderOf(pending->target), pending->temporaryName,
                    O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        closeSaveTarget(&pending->target);
        pending->temporaryName[0] = '\0';
        errno = error;
        return kResultFailed;
    }
    pending->handle = fd;
    if (removeOnSignals && !takeSignalSlot(*pending)) {
        abandonPendingFile(pending);
        return kPendingTooMany;
    }
    // The mode a new file gets under the umask, or what the file it replaces had.
    if (inheritFileFacts(fd, pending->target) != kResultOk) {
        abandonPendingFile(pending);
        return kPendingFactsNotKept;
    }
    return kResultOk;
}

int32_t writePendingFile(PendingFile* pending, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(static_cast<int>(pending->handle), bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return kResultFailed;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return kResultOk;
}

int32_t commitPendingFile(PendingFile* pending)
{
    if (pending->handle < 0)
        return kResultFailed;
    const int fd = static_cast<int>(pending->handle);
    pending->handle = -1;
    // The descriptor is closed whatever the sync says; the first failure is the one told.
    const bool synced = fsync(fd) == 0;
    int error = errno;
    const bool closed = close(fd) == 0;
    if (synced && !closed)
        error = errno;
    if (!synced || !closed ||
        renameat(folderOf(pending->target), pending->temporaryName, folderOf(pending->target),
                 pending->target.name) != 0) {
        if (synced && closed)
            error = errno;
        abandonPendingFile(pending);
        errno = error;
        return kResultFailed;
    }
    releaseSignalSlot(*pending);
    closeSaveTarget(&pending->target);
    pending->temporaryName[0] = '\0';
    return kResultOk;
}

void abandonPendingFile(PendingFile* pending)
{
    if (pending->handle >= 0)
        close(static_cast<int>(pending->handle));
    pending->handle = -1;
    if (pending->temporaryName[0] && pending->target.folder >= 0) {
        unlinkat(folderOf(pending->target), pending->temporaryName, 0);
        releaseSignalSlot(*pending);
    }
    pending->temporaryName[0] = '\0';
    closeSaveTarget(&pending->target);
}

const char* textLineEnd()
{
    return "\n";
}

int32_t replaceFile(const char* path, ContentWriter write, void* context)
{
    if (!path || !path[0] || !write)
        return kResultFailed;
    SaveTarget target;
    if (openSaveTarget(path, &target) != kResultOk)
        return kResultFailed;
    int32_t result = kResultFailed;
    // A folder, a device or a pipe is never replaced, nor a file that may not be written.
    if (target.exists && !target.facts.regular) {
        result = kResultFailed;
    } else if (checkWritable(target) != kResultOk) {
        result = kResultNotWritable;
    } else {
        removeStaleTemporaries(target);
        switch (replaceThroughUnnamed(target, write, context)) {
        case Outcome::Written:
            result = kResultOk;
            break;
        case Outcome::Failed:
            break;
        case Outcome::Unsupported:
            result = replaceThroughNamed(target, write, context) ? kResultOk : kResultFailed;
            break;
        }
    }
    closeSaveTarget(&target);
    return result;
}

} // namespace qb::files
