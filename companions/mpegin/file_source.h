// SPDX-License-Identifier: MIT
// Counted, bounded access to the files one examination opens. All files of one call share one
// ReadBudget, so the bytes read per call never exceed kReadCap, whatever the size of the files;
// seeking costs nothing. The first kHeadMax bytes of a file are read once, in steps, and kept.
#ifndef QB_MPEGIN_FILE_SOURCE_H
#define QB_MPEGIN_FILE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "file_read.h"

namespace qb::mpegin {

constexpr uint64_t kReadCap = 256 * 1024;
constexpr size_t kHeadMax = 160 * 1024;
constexpr size_t kHeadStep = 16 * 1024;

struct ReadBudget
{
    uint64_t used = 0;
    uint64_t left() const { return used >= kReadCap ? 0 : kReadCap - used; }
};

class FileSource
{
public:
    explicit FileSource(ReadBudget& budget) : budget_(budget) {}
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens a regular file for reading; false for anything else or when it cannot be opened.
    bool open(const char* path);
    uint64_t size() const { return size_; }

    // Exactly n bytes at off into dst; false on a short file, a read error or an exhausted budget.
    bool readAt(uint64_t off, void* dst, size_t n);
    // Up to n bytes at off, fewer at the end of the file or of the budget; replaces out.
    size_t readSome(uint64_t off, size_t n, std::vector<uint8_t>& out);
    // The first min(want, kHeadMax, size) bytes of the file, or fewer when the budget runs out.
    const std::vector<uint8_t>& head(size_t want);
    // True when data read up to offset end reaches the end of the file.
    bool isEnd(uint64_t end) const { return end >= size_; }

private:
    bool growHead(size_t want);
    size_t rawRead(uint64_t off, uint8_t* dst, size_t n);

    ReadBudget& budget_;
    qb::files::ReadFile file_{-1, 0};
    uint64_t size_ = 0;
    std::vector<uint8_t> head_;
};

} // namespace qb::mpegin

#endif
