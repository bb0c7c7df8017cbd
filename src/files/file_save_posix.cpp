// SPDX-License-Identifier: MIT
// file_save.h on POSIX systems (Linux): everything works relative to the target's open folder
// (openat, fstatat, readlinkat), attributes go through the xattr calls (the POSIX ACL is the
// attribute system.posix_acl_access), the lock is flock(2) on a lock file.
#include "file_save.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "qb_result.h"

namespace qb::files {

namespace {

constexpr int kMaxLinkHops = 40;

// The attributes a replaced file keeps: the ACL, and what users and their programs attach.
const char* const kAclAttribute = "system.posix_acl_access";
const char* const kUserAttributePrefix = "user.";

int folderOf(const SaveTarget& target)
{
    return static_cast<int>(target.folder);
}

void factsOf(const struct stat& info, FileFacts* facts)
{
    facts->device = static_cast<uint64_t>(info.st_dev);
    facts->inode = static_cast<uint64_t>(info.st_ino);
    facts->mode = static_cast<uint32_t>(info.st_mode & 07777);
    facts->owner = static_cast<uint32_t>(info.st_uid);
    facts->group = static_cast<uint32_t>(info.st_gid);
    facts->regular = S_ISREG(info.st_mode) ? 1 : 0;
}

// Splits text of length bytes at its last "/": the folder (opened relative to base) and the
// name. A text without "/" is a name in base itself.
int openFolderOf(int base, const char* text, std::size_t length, char* name)
{
    const char* slash = static_cast<const char*>(memrchr(text, '/', length));
    const char* nameStart = slash ? slash + 1 : text;
    const std::size_t nameLength = length - static_cast<std::size_t>(nameStart - text);
    if (nameLength == 0 || nameLength >= kNameRoom)
        return -1;
    std::memcpy(name, nameStart, nameLength);
    name[nameLength] = '\0';
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return -1;
    if (!slash)
        return base == AT_FDCWD ? open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                : fcntl(base, F_DUPFD_CLOEXEC, 0);
    char folder[PATH_MAX];
    const std::size_t folderLength = slash == text ? 1 : static_cast<std::size_t>(slash - text);
    if (folderLength >= sizeof folder)
        return -1;
    std::memcpy(folder, text, folderLength);
    folder[folderLength] = '\0';
    return openat(base, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

// The attributes of the old file, named through its folder so that reading them needs no
// permission on the file itself.
int32_t copyAttributes(int fd, const SaveTarget& target)
{
    char path[64 + kNameRoom];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d/%s", folderOf(target), target.name);
    const ssize_t listLength = llistxattr(path, nullptr, 0);
    if (listLength < 0)
        return errno == ENOTSUP || errno == ENOSYS ? kResultOk : kResultFailed;
    if (listLength == 0)
        return kResultOk;
    char* list = static_cast<char*>(std::malloc(static_cast<std::size_t>(listLength)));
    if (!list)
        return kResultNoMemory;
    int32_t result = kResultOk;
    const ssize_t got = llistxattr(path, list, static_cast<std::size_t>(listLength));
    if (got < 0)
        result = kResultFailed;
    for (ssize_t at = 0; result == kResultOk && at < got;) {
        const char* attribute = list + at;
        at += static_cast<ssize_t>(std::strlen(attribute)) + 1;
        if (std::strcmp(attribute, kAclAttribute) != 0 &&
            std::strncmp(attribute, kUserAttributePrefix, std::strlen(kUserAttributePrefix)) != 0)
            continue;
        const ssize_t size = lgetxattr(path, attribute, nullptr, 0);
        if (size < 0) {
            result = kResultFailed;
            break;
        }
        void* value = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
        if (!value) {
            result = kResultNoMemory;
            break;
        }
        const ssize_t read = lgetxattr(path, attribute, value, static_cast<std::size_t>(size));
        if (read < 0 || fsetxattr(fd, attribute, value, static_cast<std::size_t>(read), 0) != 0)
            result = kResultFailed;
        std::free(value);
    }
    std::free(list);
    return result;
}

bool timeUp(const timespec& deadline)
{
    timespec now = {0, 0};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec ||
           (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// Whether the lock file names this process as its holder.
bool heldByThisProcess(int fd)
{
    char text[32] = "";
    const ssize_t length = pread(fd, text, sizeof text - 1, 0);
    if (length <= 0)
        return false;
    text[length] = '\0';
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && (*end == '\n' || *end == '\0') && pid == static_cast<long>(getpid());
}

// Marks the lock file with this process's id, where it is ours alone to write.
void markHolder(int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        info.st_uid != geteuid())
        return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(fd, 0) == 0 && pwrite(fd, text, static_cast<std::size_t>(length), 0) < 0) {
        // An unmarked lock still excludes other processes; only this process's own nested save
        // would then wait for it.
    }
}

} // namespace

int32_t openSaveTarget(const char* path, SaveTarget* target)
{
    target->folder = -1;
    target->name[0] = '\0';
    target->exists = 0;
    std::memset(&target->facts, 0, sizeof target->facts);
    if (!path || !path[0])
        return kResultFailed;
    int folder = openFolderOf(AT_FDCWD, path, std::strlen(path), target->name);
    if (folder < 0)
        return kResultFailed;
    for (int hop = 0;; ++hop) {
        struct stat info;
        if (fstatat(folder, target->name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                close(folder);
                return kResultFailed;
            }
            break; // a new file, or a link to none: the link's target is made
        }
        if (!S_ISLNK(info.st_mode)) {
            target->exists = 1;
            factsOf(info, &target->facts);
            break;
        }
        char link[PATH_MAX];
        const ssize_t length = readlinkat(folder, target->name, link, sizeof link);
        if (hop == kMaxLinkHops || length <= 0 || static_cast<std::size_t>(length) >= sizeof link) {
            close(folder);
            return kResultFailed;
        }
        // A relative link is relative to the folder that holds it.
        const int next = openFolderOf(link[0] == '/' ? AT_FDCWD : folder, link,
                                      static_cast<std::size_t>(length), target->name);
        close(folder);
        if (next < 0)
            return kResultFailed;
        folder = next;
    }
    target->folder = folder;
    return kResultOk;
}

void closeSaveTarget(SaveTarget* target)
{
    if (target->folder >= 0)
        close(static_cast<int>(target->folder));
    target->folder = -1;
}

int32_t checkWritable(const SaveTarget& target)
{
    if (!target.exists)
        return kResultOk;
    if (geteuid() == 0)
        return (target.facts.mode & 0222) != 0 ? kResultOk : kResultNotWritable;
    return faccessat(folderOf(target), target.name, W_OK, AT_EACCESS) == 0 ? kResultOk
                                                                           : kResultNotWritable;
}

int32_t inheritFileFacts(intptr_t handle, const SaveTarget& target)
{
    const int fd = static_cast<int>(handle);
    if (!target.exists)
        return fchmod(fd, 0666 & ~currentUmask()) == 0 ? kResultOk : kResultFailed;
    struct stat now;
    if (fstat(fd, &now) != 0)
        return kResultFailed;
    const uid_t owner = static_cast<uid_t>(target.facts.owner);
    const gid_t group = static_cast<gid_t>(target.facts.group);
    if (now.st_uid != owner || now.st_gid != group) {
        // Only a privileged process may give a file away; a member of the file's group may
        // still give it the group, so that the other members keep their access.
        if (fchown(fd, owner, group) != 0 && fchown(fd, static_cast<uid_t>(-1), group) != 0) {
            // Neither: the file stays ours, as a new file written by us would be.
        }
    }
    if (fchmod(fd, static_cast<mode_t>(target.facts.mode)) != 0)
        return kResultFailed;
    return copyAttributes(fd, target);
}

int32_t fileFacts(const char* path, FileFacts* facts)
{
    struct stat info;
    if (!path || stat(path, &info) != 0)
        return kResultFailed;
    factsOf(info, facts);
    return kResultOk;
}

int32_t standardInputFacts(FileFacts* facts)
{
    struct stat info;
    if (fstat(STDIN_FILENO, &info) != 0)
        return kResultFailed;
    factsOf(info, facts);
    return kResultOk;
}

int32_t lockSaveTarget(const SaveTarget& target, int32_t scope, SaveLock* lock)
{
    lock->fd = -1;
    lock->folder = -1;
    lock->owned = 0;
    if (target.folder < 0)
        return kResultFailed;
    std::snprintf(lock->name, sizeof lock->name, ".%.*s.lock", stemLength(target.name),
                  target.name);

    timespec deadline = {0, 0};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += kLockWaitMilliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(kLockWaitMilliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    long pauseNs = 200000L;
    for (;;) {
        int fd =
            openat(folderOf(target), lock->name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EACCES)
            fd = openat(folderOf(target), lock->name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return kResultFailed;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file after this open: a lock on a file
            // that is no longer the lock file excludes no one.
            struct stat held;
            struct stat named;
            if (fstat(fd, &held) == 0 &&
                fstatat(folderOf(target), lock->name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                markHolder(fd);
                lock->fd = fd;
                lock->folder = fcntl(folderOf(target), F_DUPFD_CLOEXEC, 0);
                lock->owned = 1;
                return kResultOk;
            }
            close(fd);
            continue;
        }
        const int error = errno;
        if (error == EWOULDBLOCK && scope == kLockOrThisProcess && heldByThisProcess(fd)) {
            close(fd);
            return kResultOk;
        }
        close(fd);
        if (error != EWOULDBLOCK && error != EINTR)
            return kResultFailed;
        if (timeUp(deadline))
            return kResultLocked;
        const timespec pause = {0, pauseNs};
        nanosleep(&pause, nullptr);
        pauseNs = pauseNs * 2 > 5000000L ? 5000000L : pauseNs * 2;
    }
}

void unlockSaveTarget(SaveLock* lock)
{
    if (lock->fd >= 0 && lock->owned && lock->folder >= 0) {
        // Removed while still held, so that whoever opened it meanwhile sees it go and opens
        // the next one.
        unlinkat(static_cast<int>(lock->folder), lock->name, 0);
    }
    if (lock->fd >= 0)
        close(static_cast<int>(lock->fd));
    if (lock->folder >= 0)
        close(static_cast<int>(lock->folder));
    lock->fd = -1;
    lock->folder = -1;
    lock->owned = 0;
}

long currentProcessId()
{
    return static_cast<long>(getpid());
}

} // namespace qb::files
