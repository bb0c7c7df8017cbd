// SPDX-License-Identifier: MIT
// Reading files that users name: what kind of file a path names, a regular file opened for
// binary reading with its 64-bit size, and streams opened by UTF-8 names. Paths are UTF-8 (on
// Windows a name that is not valid UTF-8 is read in the ANSI code page, and a reserved device
// name such as CON or NUL is refused, whatever its extension). One source file per platform
// implements it (file_read_posix.cpp, file_read_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qb::files {

// What a path names, links followed.
constexpr int32_t kFileUnreadable =
    -1;                             // there, but its kind cannot be found or it cannot be opened
constexpr int32_t kFileMissing = 0; // nothing by that name (or the name is no file name)
constexpr int32_t kFileRegular = 1;
constexpr int32_t kFileFolder = 2;
constexpr int32_t kFileOther = 3; // a device, a pipe, a socket

// On POSIX systems errno is the one stat(2) set when the answer is kFileMissing or
// kFileUnreadable.
int32_t fileKind(const char* path);

// Whether this process may read (kMayRead) or write (kMayWrite, both with kMayRead | kMayWrite)
// what path names, a file or a folder (writing a folder is making files in it), as the system
// checks permissions: 1 or 0, 0 also when nothing is there.
constexpr int32_t kMayRead = 1;
constexpr int32_t kMayWrite = 2;
int32_t mayAccess(const char* path, int32_t access);

// Where the last part of path, the file's own name, starts: after the last "/" (on Windows also
// after the last "\" or the ":" of a drive, "C:name"); 0 when path has no folder part.
std::size_t fileNameStart(const char* path);

// A regular file open for reading.
struct ReadFile
{
    intptr_t handle; // descriptor or handle, -1 when none
    uint64_t size;   // when it was opened
};

// Opens path for binary reading when it is a regular file: kFileRegular, with file filled in. A
// pipe, a device or a folder is never opened (opening a pipe would wait for a writer): the
// answer is its kind, kFileMissing when nothing is there, kFileUnreadable when it is there and
// cannot be opened. file->handle is -1 unless the answer is kFileRegular.
int32_t openReadFile(const char* path, ReadFile* file);

// Reads up to room bytes from the file's current position: the count, 0 at the end, -1 when
// reading failed (never the end of the file; an interrupted read is retried).
int64_t readFile(const ReadFile& file, void* buffer, std::size_t room);

// Reads up to room bytes at offset: the count, 0 at or past the end, -1 when reading failed.
// Where readFile goes on afterwards differs between systems: a file is read one way or the
// other.
int64_t readFileAt(const ReadFile& file, uint64_t offset, void* buffer, std::size_t room);

void closeReadFile(ReadFile* file);

// A C runtime descriptor open for binary reading of a UTF-8 name (for libraries that take one),
// -1 with errno when it cannot be opened.
int openReadDescriptor(const char* path);

// std::fopen for a UTF-8 name (mode as fopen's; add "b" for bytes), nullptr when it fails.
std::FILE* openStream(const char* path, const char* mode);

} // namespace qb::files
