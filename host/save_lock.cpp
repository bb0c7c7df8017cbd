// SPDX-License-Identifier: MIT
#include "save_lock.h"

#include "qb_result.h"

// Holds the exclusive lock of a settings file from a successful take() until the object is
// destroyed. The save target is open only while the lock is being taken; lock_ alone lasts beyond
// that, and the destructor hands it back.
HeldSaveLock::~HeldSaveLock()
{
    qb::files::unlockSaveTarget(&lock_);
}

bool HeldSaveLock::take(const std::string& path, std::string& error)
{
    qb::files::SaveTarget target;
    if (qb::files::openSaveTarget(path.c_str(), &target) != qb::kResultOk) {
        error = "cannot save " + path + ": its folder cannot be opened";
        return false;
    }
    const int32_t result = qb::files::lockSaveTarget(target, qb::files::kLockExclusive, &lock_);
    // Closed before the result is examined, so that no outcome leaves it open.
    qb::files::closeSaveTarget(&target);
    if (result == qb::kResultLocked) {
        error = "another program is saving " + path + " and held its lock for " +
                std::to_string(qb::files::kLockWaitMilliseconds / 1000) +
                " s; the file is unchanged";
        return false;
    }
    if (result != qb::kResultOk) {
        error =
            "cannot save " + path + ": no lock file can be made beside it; the file is unchanged";
        return false;
    }
    return true;
}
