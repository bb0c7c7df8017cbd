// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "qb_result.h"

namespace {

// The temporary files of the running encodes (a batch writes several at once), for the signal
// handler: in slots of their folder and a fixed buffer for the name, each filled before it is
// marked used and unmarked before it is freed; the handlers stay installed while any is used.
constexpr int kSlotCount = OutputFile::kMaxOpen;
int slotFolder[kSlotCount];
char slotName[kSlotCount][qb::files::kNameRoom];
volatile sig_atomic_t slotUsed[kSlotCount];
std::mutex slotMutex;
int slotsInUse = 0;

const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removeTempAndDie(int sig)
{
    for (int i = 0; i < kSlotCount; ++i) {
        if (slotUsed[i])
            unlinkat(slotFolder[i], slotName[i], 0);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void installHandlers(bool on)
{
    for (int sig : kCleanupSignals) {
        struct sigaction sa
        {
        };
        sa.sa_handler = on ? removeTempAndDie : SIG_DFL;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

// A free slot for the temporary file name in folder, marked as one to remove on a signal; -1 when
// all are taken.
int takeSlot(int folder, const char* name)
{
    std::lock_guard<std::mutex> lock(slotMutex);
    for (int i = 0; i < kSlotCount; ++i) {
        if (slotUsed[i])
            continue;
        slotFolder[i] = folder;
        std::memcpy(slotName[i], name, sizeof slotName[i]);
        slotUsed[i] = 1;
        if (slotsInUse++ == 0)
            installHandlers(true);
        return i;
    }
    return -1;
}

void releaseSlot(int slot)
{
    std::lock_guard<std::mutex> lock(slotMutex);
    if (slot < 0 || !slotUsed[slot])
        return;
    slotUsed[slot] = 0;
    if (--slotsInUse == 0)
        installHandlers(false);
}

} // namespace

OutputFile::~OutputFile()
{
    abandon();
}

bool OutputFile::open(const std::string& path, std::string& error)
{
    if (path == "-") {
        if (isatty(STDOUT_FILENO)) {
            error = "standard output is a terminal; give an output file or redirect it";
            return false;
        }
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
    char name[qb::files::kNameRoom];
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        if (qb::files::temporaryName(target_.name, name, sizeof name) != qb::kResultOk)
            break;
        fd_ = openat(target_.folder, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        qb::files::closeSaveTarget(&target_);
        return false;
    }
    slot_ = takeSlot(target_.folder, name);
    if (slot_ < 0) {
        ::close(fd_);
        fd_ = -1;
        unlinkat(target_.folder, name, 0);
        qb::files::closeSaveTarget(&target_);
        error = "cannot write " + path + ": too many outputs open at once";
        return false;
    }
    path_ = path;
    // The mode a new file gets under the umask, or what the file it replaces had.
    if (qb::files::inheritFileFacts(fd_, target_) != qb::kResultOk) {
        error = "cannot write " + path + ": its mode, ACL or attributes cannot be kept";
        abandon();
        return false;
    }
    return true;
}

bool OutputFile::write(const uint8_t* data, std::size_t size, std::string& error)
{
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
    if (fd_ < 0)
        return false;
    if (fsync(fd_) != 0 || ::close(fd_) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        fd_ = -1;
        abandon();
        return false;
    }
    fd_ = -1;
    if (renameat(target_.folder, slotName[slot_], target_.folder, target_.name) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    releaseSlot(slot_);
    slot_ = -1;
    qb::files::closeSaveTarget(&target_);
    path_.clear();
    return true;
}

void OutputFile::abandon()
{
    if (toStdout_ || path_.empty())
        return;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    unlinkat(target_.folder, slotName[slot_], 0);
    releaseSlot(slot_);
    slot_ = -1;
    qb::files::closeSaveTarget(&target_);
    path_.clear();
}
