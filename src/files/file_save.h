// SPDX-License-Identifier: MIT
// Replacing a file that a user owns, shared by the settings store and mpa-config's encode output:
// where the file really is (links followed, the folder held open), whether it may be written,
// what the new file inherits from the old one, the advisory lock of a read-modify-write, and
// temporary names beside the file. Plain procedural code with integer results (qb_result.h).
// One source file per platform implements it (file_save_posix.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qb::files {

// Room of a name inside a folder, with its zero byte.
constexpr std::size_t kNameRoom = 256;

// Longest part of a file's name that goes into the names of its temporary and lock files, so
// that those stay within the folder's name limit.
constexpr std::size_t kStemRoom = 200;

// How long a save waits for another writer's lock before it gives up.
constexpr int32_t kLockWaitMilliseconds = 10000;

// What the system says about a file: identity, permission bits and ownership.
struct FileFacts
{
    uint64_t device;
    uint64_t inode;
    uint32_t mode; // permission bits, 07777
    uint32_t owner;
    uint32_t group;
    int32_t regular; // 1 for a regular file
};

// The file a save replaces, found from the path given by following symbolic links (a link
// stays a link; the file it names is replaced). The folder that holds it stays open, so every
// later step works relative to it and a path of any length that could be created stays usable.
struct SaveTarget
{
    int folder;           // open folder, -1 when none
    char name[kNameRoom]; // the file's name in it
    int32_t exists;       // 1 when the file is there (0: a new file, or a link to none)
    FileFacts facts;      // of the existing file
};

// Fills target for path. kResultOk, or kResultFailed (no such folder, a loop of links, a name that
// is no file name such as "dir/" or ".."); target->folder is -1 after a failure.
int32_t openSaveTarget(const char* path, SaveTarget* target);
void closeSaveTarget(SaveTarget* target);

// Whether this process may write the existing file: kResultOk, or kResultNotWritable. The
// permission bits (and ACL) of the file decide for an ordinary process; a privileged one, which
// the bits do not stop, still leaves a file alone that no one may write (mode 0444). A new file
// is kResultOk.
int32_t checkWritable(const SaveTarget& target);

// Gives the new file open as fd what made the old one the user's: its owner and group (only the
// group when the owner may not be given away, and neither when not even that is allowed), its
// permission bits, its POSIX ACL and its user.* extended attributes. A new file gets 0666 under
// the creation mask instead. kResultOk, or kResultFailed when the mode, the ACL or an attribute
// could not be given (the new file would expose or lose what the old one had).
int32_t inheritFileFacts(int fd, const SaveTarget& target);

// The facts of the file at path (links followed); kResultOk or kResultFailed.
int32_t fileFacts(const char* path, FileFacts* facts);

// Whether a and b name one file (device and inode, links followed); 0 when either is missing.
int32_t sameFile(const char* a, const char* b);

// The advisory lock of a read-modify-write of a target: an exclusive flock(2) on the lock file
// ".<name>.lock" beside it, which holds the holder's process id while held and is removed when
// released. A holder killed loses the lock with its process; the file it leaves is taken over.
struct SaveLock
{
    int fd;               // the lock file, -1 when none
    int folder;           // the folder the lock file is in
    char name[kNameRoom]; // the lock file's name
    int32_t owned;        // 1 when this call took the lock (and releases it)
};

// Scope of lockSaveTarget.
constexpr int32_t kLockExclusive = 0;     // wait for every other holder
constexpr int32_t kLockOrThisProcess = 1; // a lock this process already holds counts as held

// Takes the lock of target, waiting up to kLockWaitMilliseconds. kResultOk (lock->owned tells
// whether it was taken here or already held by this process, with kLockOrThisProcess),
// kResultLocked when another holder kept it all that time, kResultFailed when no lock file can be
// made.
int32_t lockSaveTarget(const SaveTarget& target, int32_t scope, SaveLock* lock);
void unlockSaveTarget(SaveLock* lock);

// Writes into out a fresh temporary name for a file named name: ".<name>.<pid>.<six
// characters>", the name cut at kStemRoom characters. Two calls of one process, from any threads,
// never give the same name.
int32_t temporaryName(const char* name, char* out, std::size_t room);

// Whether entry is a temporary name that temporaryName made for name, and by which process.
int32_t isTemporaryNameOf(const char* entry, const char* name, long* pid);

} // namespace qb::files
