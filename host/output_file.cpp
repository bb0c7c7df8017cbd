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

namespace {

// The temporary files of the running encodes (a batch writes several at once), for the signal
// handler: fixed buffers in slots, each filled before it is marked used and unmarked before it
// is freed; the handlers stay installed while any slot is used.
constexpr int slotCount = OutputFile::maxOpen;
char tempPaths[slotCount][4096];
volatile sig_atomic_t slotUsed[slotCount];
std::mutex slotMutex;
int slotsInUse = 0;

const int cleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removeTempAndDie(int sig)
{
    for (int i = 0; i < slotCount; ++i) {
        if (slotUsed[i])
            unlink(tempPaths[i]);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void installHandlers(bool on)
{
    for (int sig : cleanupSignals) {
        struct sigaction sa
        {
        };
        sa.sa_handler = on ? removeTempAndDie : SIG_DFL;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

// A free slot with the template copied in, marked as a file to remove on a signal (before
// mkstemp fills in the name, a signal unlinks a name that does not exist); -1 when all are taken.
int takeSlot(const std::string& temp)
{
    std::lock_guard<std::mutex> lock(slotMutex);
    for (int i = 0; i < slotCount; ++i) {
        if (slotUsed[i])
            continue;
        std::memcpy(tempPaths[i], temp.c_str(), temp.size() + 1);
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
    if (!slotUsed[slot])
        return;
    slotUsed[slot] = 0;
    if (--slotsInUse == 0)
        installHandlers(false);
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "cannot write " + path + ": not a regular file";
        return false;
    }
    std::string temp = folderOf(path) + "/." + baseOf(path) + ".XXXXXX";
    if (temp.size() >= sizeof tempPaths[0]) {
        error = "cannot write " + path + ": the path is too long";
        return false;
    }
    slot_ = takeSlot(temp);
    if (slot_ < 0) {
        error = "cannot write " + path + ": too many outputs open at once";
        return false;
    }
    fd_ = mkstemp(tempPaths[slot_]);
    if (fd_ < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        releaseSlot(slot_);
        slot_ = -1;
        return false;
    }
    // mkstemp makes the file 0600; give it the mode a new file gets under the umask.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    path_ = path;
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
    if (rename(tempPaths[slot_], path_.c_str()) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    releaseSlot(slot_);
    slot_ = -1;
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
    unlink(tempPaths[slot_]);
    releaseSlot(slot_);
    slot_ = -1;
    path_.clear();
}
