// SPDX-License-Identifier: MIT
#include "stderr_lock.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::recursive_mutex& stderrMutex()
{
    static std::recursive_mutex m;
    return m;
}

} // namespace

StderrLock::StderrLock() : lock_(stderrMutex()) {}

StderrLock::~StderrLock() = default;

StderrSilenced::StderrSilenced()
{
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

StderrSilenced::~StderrSilenced()
{
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
}
