// SPDX-License-Identifier: MIT
#include "file_source.h"

#include <algorithm>
#include <cstring>

namespace qb::mpegin {

// Serves reads of one file from two places: the first kHeadMax bytes come from a kept copy that
// grows in steps, and bytes beyond it come straight from the file. Both paths end in rawRead,
// which clips each request to the file size and the shared budget and counts the bytes it got. The
// size taken in open bounds every later read, so a source that was never opened behaves like an
// empty file.
FileSource::~FileSource()
{
    qb::files::closeReadFile(&file_);
}

bool FileSource::open(const char* path)
{
    if (path == nullptr || *path == '\0' || file_.handle != -1)
        return false;
    // Regular files only: a FIFO never blocks the open, a device or a folder is refused.
    if (qb::files::openReadFile(path, &file_) != qb::files::kFileRegular)
        return false;
    size_ = file_.size;
    return true;
}

size_t FileSource::rawRead(uint64_t off, uint8_t* dst, size_t n)
{
    if (file_.handle == -1 || off >= size_)
        return 0;
    // A short count can therefore mean a spent budget as well as a read error: with 10 bytes left,
    // a request for 16 reads at most 10.
    n = size_t(std::min<uint64_t>({uint64_t(n), size_ - off, budget_.left()}));
    size_t done = 0;
    // One read may deliver fewer bytes than asked for, so it is repeated until n is reached or a
    // read gives nothing.
    while (done < n) {
        const int64_t r = qb::files::readFileAt(file_, off + done, dst + done, n - done);
        if (r <= 0)
            break;
        done += size_t(r);
    }
    budget_.used += done;
    return done;
}

bool FileSource::growHead(size_t want)
{
    want = size_t(std::min<uint64_t>({uint64_t(want), uint64_t(kHeadMax), size_}));
    if (head_.size() >= want)
        return true;
    // Grow in whole steps so that many small reads near the start cost one system call.
    size_t target = (want + kHeadStep - 1) / kHeadStep * kHeadStep;
    // A want of 20000 rounds up to 32768, but in a file of 25000 bytes the target drops to 25000.
    target = size_t(std::min<uint64_t>({uint64_t(target), uint64_t(kHeadMax), size_}));
    const size_t have = head_.size();
    head_.resize(target);
    const size_t got = rawRead(have, head_.data() + have, target - have);
    // Cuts off the zeros that resize added where the read fell short, so head_.size() counts only
    // bytes from the file.
    head_.resize(have + got);
    return head_.size() >= want;
}

const std::vector<uint8_t>& FileSource::head(size_t want)
{
    growHead(want);
    return head_;
}

bool FileSource::readAt(uint64_t off, void* dst, size_t n)
{
    if (n == 0)
        return off <= size_;
    // Written as a subtraction because off + n could wrap around for a large offset.
    if (off >= size_ || size_ - off < n)
        return false;
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    if (off < kHeadMax) {
        const size_t inHead = size_t(std::min<uint64_t>(n, kHeadMax - off));
        if (!growHead(size_t(off) + inHead))
            return false;
        std::memcpy(out, head_.data() + off, inHead);
        done = inHead;
    }
    if (done < n && rawRead(off + done, out + done, n - done) != n - done)
        return false;
    return true;
}

size_t FileSource::readSome(uint64_t off, size_t n, std::vector<uint8_t>& out)
{
    out.clear();
    if (off >= size_)
        return 0;
    n = size_t(std::min<uint64_t>(n, size_ - off));
    out.resize(n);
    size_t done = 0;
    if (off < kHeadMax) {
        const size_t inHead = size_t(std::min<uint64_t>(n, kHeadMax - off));
        growHead(size_t(off) + inHead);
        const size_t avail = head_.size() > off ? std::min(inHead, head_.size() - size_t(off)) : 0;
        std::memcpy(out.data(), head_.data() + off, avail);
        done = avail;
        // A gap in the head ends the result here, since bytes read after it would not join up with
        // those before.
        if (avail < inHead) {
            out.resize(done);
            return done;
        }
    }
    if (done < n)
        done += rawRead(off + done, out.data() + done, n - done);
    out.resize(done);
    return done;
}

} // namespace qb::mpegin
