// SPDX-License-Identifier: MIT
#include "load_cause.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dynlib.h"
#include "media_extensions.h"
#include "messages.h"
#include "qb_mpegin.h"

namespace {

// The extension after the last dot of the file name (not of a folder on the way); empty for
// none.
std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot + 1 == path.size())
        return {};
    return path.substr(dot + 1);
}

template <std::size_t N> bool listed(const std::string& extension, const char* const (&list)[N])
{
    for (const char* e : list) {
        if (strcasecmp(extension.c_str(), e) == 0)
            return true;
    }
    return false;
}

template <std::size_t N> std::string joined(const char* const (&list)[N])
{
    std::string out;
    for (const char* e : list)
        out += (out.empty() ? "." : " .") + std::string(e);
    return out;
}

// The first bytes of a readable file.
std::string headOf(const std::string& path, std::size_t max)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    bytes.resize(max);
    const ssize_t n = read(fd, bytes.data(), max);
    close(fd);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

} // namespace

std::string fileSystemCause(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return text(Msg::CauseMissing);
        if (errno == EACCES)
            return text(Msg::CausePermission);
        return text(Msg::CauseOpen, {std::strerror(errno)});
    }
    if (S_ISDIR(st.st_mode))
        return text(Msg::CauseFolder);
    if (!S_ISREG(st.st_mode))
        return text(Msg::CauseNotRegular);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? text(Msg::CausePermission)
                               : text(Msg::CauseOpen, {std::strerror(errno)});
    close(fd);
    if (st.st_size == 0)
        return text(Msg::CauseEmpty);
    return {};
}

bool hasSettingsExtension(const std::string& path)
{
    return listed(extensionOf(path), qb::files::kConfigExtensions);
}

bool hasMediaExtension(const std::string& path)
{
    return listed(extensionOf(path), qb::files::kMediaExtensions);
}

bool holdsNoSettings(const std::string& path)
{
    const std::string bytes = headOf(path, 1 << 20);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        const char c = line[first];
        if (c != '#' && c != ';' && c != '[')
            return false;
    }
    return bytes.find('\0') == std::string::npos;
}

std::string streamCause(const Module& module, const std::string& path)
{
    // The library that says why: qb_mpegin beside the module (the only one with the reason).
    const qb::dynlib::Library library = qb::dynlib::open(moduleFolder(module) + "/qb_mpegin.so");
    if (!library)
        return text(Msg::CauseNoStreamLibrary);
    auto init = qb::dynlib::symbol<MPAStreamInfoInitFn>(library, MPA_MPEGIN_INIT_SYMBOL);
    auto getInfo = qb::dynlib::symbol<MPAStreamGetInfoFn>(library, MPA_MPEGIN_INFO_SYMBOL);
    auto reason = qb::dynlib::symbol<MPAStreamReasonTextFn>(library, MPA_MPEGIN_REASON_SYMBOL);
    if (!init || !getInfo || !reason)
        return {};
    auto info = std::make_unique<MPAStreamInfo>();
    std::memset(info.get(), 0, sizeof *info);
    init(info.get());
    info->file_name = path.c_str();
    if (getInfo(info.get()) == 0 && info->file_valid != 0 && info->audio_valid != 0)
        return {};
    const char* why = reason(info.get());
    return why ? why : "";
}

std::string loadCause(const Module& module, const std::string& path)
{
    std::string cause = fileSystemCause(path);
    if (!cause.empty())
        return cause;
    const std::string extension = extensionOf(path);
    if (extension.empty())
        return text(Msg::CauseNoExtension,
                    {joined(qb::files::kConfigExtensions), joined(qb::files::kMediaExtensions)});
    if (hasSettingsExtension(path)) {
        if (headOf(path, 1 << 20).find('\0') != std::string::npos)
            return text(Msg::CauseNotText);
        return text(Msg::CauseNoSettings);
    }
    if (!hasMediaExtension(path))
        return text(Msg::CauseExtension, {extension, joined(qb::files::kConfigExtensions),
                                          joined(qb::files::kMediaExtensions)});
    cause = streamCause(module, path);
    return cause.empty() ? text(Msg::CauseStreamUnknown) : cause;
}

std::string saveCause(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return text(Msg::CauseNoFolder);
    if (access(folder.c_str(), W_OK) != 0)
        return text(Msg::CauseFolderNotWritable);
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return text(Msg::CauseFolder);
        if (!S_ISREG(st.st_mode))
            return text(Msg::CauseNotRegular);
        if (access(path.c_str(), R_OK) != 0)
            return text(Msg::CausePermission);
    }
    return text(Msg::CauseNotSaved);
}
