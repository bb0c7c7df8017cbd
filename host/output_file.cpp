// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file of the running encode, for the signal handler: a fixed buffer, set before
// the handlers are installed and cleared before they are removed.
char tempPath[4096];
volatile sig_atomic_t haveTemp = 0;

const int cleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removeTempAndDie(int sig)
{
    if (haveTemp)
        unlink(tempPath);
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
    if (temp.size() >= sizeof tempPath) {
        error = "cannot write " + path + ": the path is too long";
        return false;
    }
    std::memcpy(tempPath, temp.c_str(), temp.size() + 1);
    fd_ = mkstemp(tempPath);
    if (fd_ < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file 0600; give it the mode a new file gets under the umask.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    path_ = path;
    haveTemp = 1;
    installHandlers(true);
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
    if (rename(tempPath, path_.c_str()) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    haveTemp = 0;
    installHandlers(false);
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
    unlink(tempPath);
    haveTemp = 0;
    installHandlers(false);
    path_.clear();
}
