// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <cerrno>
#include <cstring>

#include "qb_result.h"
#include "std_streams.h"

// Sends an encode's bytes either to standard output or to a pending file that takes the final name
// at commit. open() picks the route, and toStdout_ steers each later call. For files, a non-empty
// path_ marks a pending file that is still open; commit() and abandon() clear it, so the
// destructor does nothing after either of them.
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
        qb::platform::useBinaryMode(stdout);
        toStdout_ = true;
        return true;
    }
    // Until beginPendingFile is called, this function owns the target, so each refusal before that
    // closes it.
    qb::files::SaveTarget target{-1, "", 0, {}};
    // Cleared first so that an old errno is not reported; if the call fails without setting one,
    // ENOENT stands in.
    errno = 0;
    if (qb::files::openSaveTarget(path.c_str(), &target) != qb::kResultOk) {
        error = "cannot write " + path + ": " + std::strerror(errno ? errno : ENOENT);
        return false;
    }
    // A path that does not exist yet passes; an existing folder or device is refused.
    if (target.exists && !target.facts.regular) {
        error = "cannot write " + path + ": not a regular file";
        qb::files::closeSaveTarget(&target);
        return false;
    }
    if (qb::files::checkWritable(target) != qb::kResultOk) {
        error = "cannot write " + path + ": the file is read-only";
        qb::files::closeSaveTarget(&target);
        return false;
    }
    // The pending file takes the target over and closes it with itself.
    switch (qb::files::beginPendingFile(&target, 1, &pending_)) {
    case qb::kResultOk:
        // Set on success alone: after a failed open, path_ stays empty and abandon() has nothing
        // to remove.
        path_ = path;
        return true;
    case qb::files::kPendingFactsNotKept:
        error = "cannot write " + path + ": its mode, ACL or attributes cannot be kept";
        return false;
    case qb::files::kPendingTooMany:
        error = "cannot write " + path + ": too many outputs open at once";
        return false;
    default:
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
}

bool OutputFile::write(const uint8_t* data, std::size_t size, std::string& error)
{
    const bool ok = toStdout_ ? qb::platform::writeStandardOutput(data, size)
                              : qb::files::writePendingFile(&pending_, data, size) == qb::kResultOk;
    if (!ok) {
        error = "cannot write " + (toStdout_ ? std::string("standard output") : path_) + ": " +
                std::strerror(errno);
        return false;
    }
    written_ += size;
    return true;
}

bool OutputFile::commit(std::string& error)
{
    if (toStdout_)
        return true;
    // Nothing is open, or it was already committed or abandoned; error is left as it was.
    if (path_.empty())
        return false;
    const bool committed = qb::files::commitPendingFile(&pending_) == qb::kResultOk;
    if (!committed)
        error = "cannot write " + path_ + ": " + std::strerror(errno);
    // Cleared after a failed commit too, so neither a second commit() nor the destructor touches
    // pending_ again.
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
