// SPDX-License-Identifier: MIT
#include "file_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::mpegin {

FileSource::~FileSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileSource::open(const char* path)
{
    if (path == nullptr || *path == '\0' || m_fd >= 0)
        return false;
    // O_NONBLOCK keeps a FIFO from blocking the open; such files are refused below.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = uint64_t(st.st_size);
    return true;
}

size_t FileSource::rawRead(uint64_t off, uint8_t* dst, size_t n)
{
    if (m_fd < 0 || off >= m_size)
        return 0;
    n = size_t(std::min<uint64_t>({uint64_t(n), m_size - off, m_budget.left()}));
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(m_fd, dst + done, n - done, off_t(off + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += size_t(r);
    }
    m_budget.used += done;
    return done;
}

bool FileSource::growHead(size_t want)
{
    want = size_t(std::min<uint64_t>({uint64_t(want), uint64_t(kHeadMax), m_size}));
    if (m_head.size() >= want)
        return true;
    // Grow in whole steps so that many small reads near the start cost one system call.
    size_t target = (want + kHeadStep - 1) / kHeadStep * kHeadStep;
    target = size_t(std::min<uint64_t>({uint64_t(target), uint64_t(kHeadMax), m_size}));
    const size_t have = m_head.size();
    m_head.resize(target);
    const size_t got = rawRead(have, m_head.data() + have, target - have);
    m_head.resize(have + got);
    return m_head.size() >= want;
}

const std::vector<uint8_t>& FileSource::head(size_t want)
{
    growHead(want);
    return m_head;
}

bool FileSource::readAt(uint64_t off, void* dst, size_t n)
{
    if (n == 0)
        return off <= m_size;
    if (off >= m_size || m_size - off < n)
        return false;
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    if (off < kHeadMax) {
        const size_t inHead = size_t(std::min<uint64_t>(n, kHeadMax - off));
        if (!growHead(size_t(off) + inHead))
            return false;
        std::memcpy(out, m_head.data() + off, inHead);
        done = inHead;
    }
    if (done < n && rawRead(off + done, out + done, n - done) != n - done)
        return false;
    return true;
}

size_t FileSource::readSome(uint64_t off, size_t n, std::vector<uint8_t>& out)
{
    out.clear();
    if (off >= m_size)
        return 0;
    n = size_t(std::min<uint64_t>(n, m_size - off));
    out.resize(n);
    size_t done = 0;
    if (off < kHeadMax) {
        const size_t inHead = size_t(std::min<uint64_t>(n, kHeadMax - off));
        growHead(size_t(off) + inHead);
        const size_t avail =
            m_head.size() > off ? std::min(inHead, m_head.size() - size_t(off)) : 0;
        std::memcpy(out.data(), m_head.data() + off, avail);
        done = avail;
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
