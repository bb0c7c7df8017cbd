// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "qb_result.h"
#include "std_streams.h"

OutputFile::~OutputFile()
{
    abandon();
}

bool OutputFile::open(const std::string& path, std::string& error)
{
    if (path == "-") {
        if (qb::platform::isTerminal(stdout)) {
            error = "standard output is a terminal; give an output file or redirect it";
            return false;
        }
        std::fflush(stdout);
        qb::platform::useBinaryMode(stdout);
        toStdout_ = true;
        fd_ = STDOUT_FILENO;
        return true;
    }
    errno = 0;
    if (qb::files::openSaveTarget(path.c_str(), &target_) != qb::kResultOk) {
        error = "cannot write " + path + ": " + std::strerror(errno ? errno : ENOENT);
        return false;
    }
    if (target_.exists && !target_.facts.regular) {
        error = "cannot write " + path + ": not a regular file";
        qb::files::closeSaveTarget(&target_);
        return false;
    }
    if (qb::files::checkWritable(target_) != qb::kResultOk) {
        error = "cannot write " + path + ": the file is read-only";
        qb::files::closeSaveTarget(&target_);
        return false;
    }
    // The pending file takes the target over; a failed inheritance of the old file's facts
    // leaves no temporary name behind.
    const int32_t begun = qb::files::beginPendingFile(&target_, 1, &pending_);
    if (begun == qb::files::kPendingFactsNotKept) {
        error = "cannot write " + path + ": its mode, ACL or attributes cannot be kept";
        return false;
    }
    if (begun != qb::kResultOk) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    return true;
}

bool OutputFile::write(const uint8_t* data, std::size_t size, std::string& error)
{
    if (!toStdout_) {
        if (qb::files::writePendingFile(&pending_, data, size) != qb::kResultOk) {
            error = "cannot write " + path_ + ": " + std::strerror(errno);
            return false;
        }
        written_ += size;
        return true;
    }
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "cannot write " + (toStdout_ ? std::string("standard output") : path_) + ": " +
                    std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
    return true;
}

bool OutputFile::commit(std::string& error)
{
    if (toStdout_)
        return true;
    if (path_.empty())
        return false;
    const bool committed = qb::files::commitPendingFile(&pending_) == qb::kResultOk;
    if (!committed)
        error = "cannot write " + path_ + ": " + std::strerror(errno);
    path_.clear();
    return committed;
}

void OutputFile::abandon()
{
    if (toStdout_ || path_.empty())
        return;
    qb::files::abandonPendingFile(&pending_);
    path_.clear();
}
