// SPDX-License-Identifier: MIT
#include "stderr_lock.h"

namespace {

std::recursive_mutex& stderrMutex()
{
    // Recursive, so a thread inside a StderrSilenced can still take a StderrLock without
    // deadlocking on itself.
    static std::recursive_mutex m;
    return m;
}

} // namespace

StderrLock::StderrLock() : lock_(stderrMutex()) {}

StderrLock::~StderrLock() = default;

StderrSilenced::StderrSilenced() = default;

StderrSilenced::~StderrSilenced() = default;
