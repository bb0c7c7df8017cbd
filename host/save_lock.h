// SPDX-License-Identifier: MIT
// The lock of a settings file held across a load and a save (qb::files): the module's save
// takes the lock this process holds as its own, so that nothing another writer saves in between
// is lost.
#pragma once

#include <string>

#include "file_save.h"

class HeldSaveLock
{
public:
    HeldSaveLock() = default;
    HeldSaveLock(const HeldSaveLock&) = delete;
    HeldSaveLock& operator=(const HeldSaveLock&) = delete;
    ~HeldSaveLock();

    // Takes the lock of the file at path, waiting for another holder up to
    // qb::files::kLockWaitMilliseconds; false with a one-line error when it cannot.
    bool take(const std::string& path, std::string& error);

private:
    qb::files::SaveLock lock_{-1, -1, "", 0};
};
