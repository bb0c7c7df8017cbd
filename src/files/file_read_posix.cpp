// SPDX-License-Identifier: MIT
// file_read.h on POSIX systems: open(2) with O_NONBLOCK so that a pipe never blocks the open,
// fstat(2) for the kind and the size, read(2) and pread(2) with 64-bit offsets.
#include "file_read.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::files {

namespace {

// Both callers fill info through calls that follow links, so a symbolic link is classed by its
// target and never appears here as a link.
int32_t kindOf(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return kFileRegular;
    if (S_ISDIR(info.st_mode))
        return kFileFolder;
    return kFileOther;
}

int descriptorOf(const ReadFile& file)
{
    return static_cast<int>(file.handle);
}

} // namespace

int32_t fileKind(const char* path)
{
    struct stat info;
    if (!path || !path[0])
        return kFileMissing;
    // ENOTDIR means that a parent in the path is not a folder, as in "a.txt/b", so nothing can
    // exist by that name.
    if (stat(path, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? kFileMissing : kFileUnreadable;
    return kindOf(info);
}

int32_t openReadFile(const char* path, ReadFile* file)
{
    file->handle = -1;
    file->size = 0;
    if (!path || !path[0])
        return kFileMissing;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return kFileMissing;
        // A folder opens read-only; anything else that is there and refuses is unreadable.
        return kFileUnreadable;
    }
    struct stat info;
    // The kind comes from the open descriptor, not from the path, so the file examined is the one
    // later read even if the name is replaced meanwhile.
    if (fstat(fd, &info) != 0) {
        close(fd);
        return kFileUnreadable;
    }
    const int32_t kind = kindOf(info);
    if (kind != kFileRegular || info.st_size < 0) {
        close(fd);
        return kind == kFileRegular ? kFileUnreadable : kind;
    }
    // The flag was needed for the open alone; the other status flags are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file->handle = fd;
    file->size = static_cast<uint64_t>(info.st_size);
    return kFileRegular;
}

// One call may return fewer bytes than room before the end, so a caller that needs them all
// repeats until it gets 0.
int64_t readFile(const ReadFile& file, void* buffer, std::size_t room)
{
    for (;;) {
        const ssize_t got = read(descriptorOf(file), buffer, room);
        if (got >= 0)
            return got;
        if (errno != EINTR)
            return -1;
    }
}

int64_t readFileAt(const ReadFile& file, uint64_t offset, void* buffer, std::size_t room)
{
    // A larger offset would turn negative as a signed 64-bit off_t and fail; no file reaches that
    // far, so it counts as past the end.
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return 0;
    for (;;) {
        const ssize_t got = pread(descriptorOf(file), buffer, room, static_cast<off_t>(offset));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            return -1;
    }
}

void closeReadFile(ReadFile* file)
{
    // Resetting the handle to -1 below makes a second call do nothing.
    if (file->handle >= 0)
        close(descriptorOf(*file));
    file->handle = -1;
}

int openReadDescriptor(const char* path)
{
    return path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
}

std::FILE* openStream(const char* path, const char* mode)
{
    return path && mode ? std::fopen(path, mode) : nullptr;
}

} // namespace qb::files
