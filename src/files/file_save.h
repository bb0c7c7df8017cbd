// SPDX-License-Identifier: MIT
// Replacing a file that a user owns, shared by the settings store and mpa-config's encode output:
// where the file really is (links followed, the folder held open), whether it may be written,
// what the new file inherits from the old one, the advisory lock of a read-modify-write, and
// temporary names beside the file, and the atomic replace itself. Plain procedural code with
// integer results (qb_result.h). Paths are UTF-8 (on Windows a name that is not valid UTF-8 is
// read in the ANSI code page). One source file per platform implements each part
// (file_save_posix.cpp and file_replace_posix.cpp, file_save_win32.cpp and
// file_replace_win32.cpp); CMake picks them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qb::files {

// Room of a name inside a folder, with its zero byte.
constexpr std::size_t kNameRoom = 256;

// Longest part of a file's name that goes into the names of its temporary and lock files, so
// that those stay within the folder's name limit.
constexpr std::size_t kStemRoom = 200;

// How many bytes of name go into those names: all of it up to kStemRoom, cut before a UTF-8
// character that does not fit whole, so that the names stay valid UTF-8 (on Windows they become
// UTF-16).
int stemLength(const char* name);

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
// On Windows the folder is an open handle (it cannot be renamed or removed while held), symbolic
// links and junctions anywhere in the path lead to the file the system names once it is open
// (a symbolic link to no file, to the file it would name), and a reserved device name (CON,
// NUL, COM1, ...) is no file name.
struct SaveTarget
{
    intptr_t folder;      // open folder (descriptor or handle), -1 when none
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

// Gives the new file open as fd (a descriptor; on Windows a handle) what made the old one the
// user's: its owner and group (only the group when the owner may not be given away, and neither
// when not even that is allowed), its permission bits, its POSIX ACL and its user.* extended
// attributes. A new file gets 0666 under the creation mask instead. On Windows: the old file's
// own DACL entries (a protected DACL whole and protected; an inheriting one's explicit entries
// beside what the folder gives), its owner and group where the system lets this process give
// them, and its hidden, system and not-indexed attributes; a new file keeps what the folder
// gives it; the handle needs READ_CONTROL and WRITE_DAC (WRITE_OWNER for the owner). kResultOk,
// or kResultFailed when the mode, the ACL or an attribute could not be read or given (the new
// file would expose or lose what the old one had).
int32_t inheritFileFacts(intptr_t fd, const SaveTarget& target);

// The facts of the file at path (links followed); kResultOk or kResultFailed.
int32_t fileFacts(const char* path, FileFacts* facts);

// The facts of what standard input reads; kResultOk or kResultFailed.
int32_t standardInputFacts(FileFacts* facts);

// Whether a and b name one file (device and inode, links followed); 0 when either is missing.
int32_t sameFile(const char* a, const char* b);

// The advisory lock of a read-modify-write of a target: an exclusive lock on the lock file
// ".<name>.lock" beside it (flock(2); LockFileEx on Windows), which holds the holder's process id
// while held and is removed when released. A holder killed loses the lock with its process; the
// file it leaves is taken over.
struct SaveLock
{
    intptr_t fd;          // the lock file (descriptor or handle), -1 when none
    intptr_t folder;      // the folder the lock file is in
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

// The id of this process, as temporary names and the lock file carry it.
long currentProcessId();

// Writes into out a fresh temporary name for a file named name: ".<name>.<pid>.<six
// characters>", the name cut at kStemRoom characters. Two calls of one process, from any threads,
// never give the same name.
int32_t temporaryName(const char* name, char* out, std::size_t room);

// Whether entry is a temporary name that temporaryName made for name, and by which process.
int32_t isTemporaryNameOf(const char* entry, const char* name, long* pid);

// The start that every temporary name for name has: ".<name>.", the name cut as there.
constexpr std::size_t kTemporaryPrefixRoom = kStemRoom + 3;
void temporaryNamePrefix(const char* name, char (&out)[kTemporaryPrefixRoom]);

// The line end of text files this system's programs write: "\n", "\r\n" on Windows. Readers
// take both everywhere.
const char* textLineEnd();

// Writes a file's new content into out, a binary stream on the temporary file; false when
// anything could not be written.
using ContentWriter = bool (*)(std::FILE* out, void* context);

// Replaces the file at path atomically with what write writes: the content goes to a temporary
// file in the target's folder, which gets what the old file had (inheritFileFacts), is flushed
// to the disk and then takes the target's name in one step; until then the old file is
// untouched, and on any failure the temporary file is removed. Links are followed (the link
// stays a link). A folder, a device or a pipe is never replaced. On POSIX systems the temporary
// file has no name while it is written where the file system allows (O_TMPFILE), temporary
// files of the target that a killed process left are removed first, and SIGXFSZ is blocked
// while writing, so that a file-size limit fails the write instead of killing the process. On
// Windows the temporary file is marked for deletion until it is complete, renamed over the
// target by handle, and the rename is retried for a while when another program (a virus
// scanner, an indexer) holds the target open; a killed process can leave a temporary file only
// in the moments right after making it and between unmarking and renaming it, and each save
// first removes the target's temporary files whose process is gone and that no one holds open.
// kResultOk, kResultNotWritable (a read-only target), kResultNoMemory, or kResultFailed.
int32_t replaceFile(const char* path, ContentWriter write, void* context);

// A replacement written piece by piece (a stream of unknown length): the temporary file beside
// the target, which takes the target's name on commit and is removed on abandon. Until the
// commit the old file is untouched.
struct PendingFile
{
    SaveTarget target;             // the file replaced; its folder stays open
    intptr_t handle;               // the temporary file (descriptor or handle), -1 when none
    char temporaryName[kNameRoom]; // its name in the target's folder
};

// Starts the replacement of target, which the pending file takes over (closed with it): makes
// the temporary file and gives it what the old file had (inheritFileFacts). The caller has
// checked that the target may be replaced (a regular file or none, checkWritable). With
// removeOnSignals, a SIGINT, SIGTERM, SIGHUP or SIGPIPE removes the temporary file before the
// process ends as the signal says (up to kMaxPendingFilesOnSignals pending files at once, from
// any threads; Windows has no such signals, and there the temporary file is marked for deletion
// until the commit, so a process that ends in any way, Ctrl-C too, leaves nothing behind; as
// replaceFile, it first removes the temporary files of killed writers). kResultOk,
// kPendingFactsNotKept when the new file cannot be given the old one's mode, ACL or attributes,
// kPendingTooMany when kMaxPendingFilesOnSignals others asked for removeOnSignals and are not
// closed yet (nothing is left then), or kResultFailed with errno telling why.
constexpr int32_t kPendingFactsNotKept = 100;
constexpr int32_t kPendingTooMany = 101;
constexpr int kMaxPendingFilesOnSignals = 256;
int32_t beginPendingFile(SaveTarget* target, int32_t removeOnSignals, PendingFile* pending);
// Writes all of data: kResultOk, or kResultFailed with errno telling why.
int32_t writePendingFile(PendingFile* pending, const void* data, std::size_t size);
// Flushes the temporary file to the disk and renames it over the target (on Windows retried
// while another program holds the target). kResultOk, or kResultFailed with errno telling why;
// the temporary file is removed then. The pending file is closed either way.
int32_t commitPendingFile(PendingFile* pending);
// Removes the temporary file and closes the pending file; nothing when it is closed.
void abandonPendingFile(PendingFile* pending);

} // namespace qb::files
