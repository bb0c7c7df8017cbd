// SPDX-License-Identifier: MIT
#include "load_cause.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

#include "dynlib.h"
#include "file_read.h"
#include "media_extensions.h"
#include "messages.h"
#include "qb_mpegin.h"

namespace {

// The extension after the last dot of the file name (not of a folder on the way); empty for
// none.
std::string extensionOf(const std::string& path)
{
    // Both positions are indexes into path, so comparing them tells a dot in the name from a dot
    // in a folder: "a.b/song" has its name at 4 and its last dot at 1, which gives no extension. A
    // name that ends in a dot gives none either, while ".cfg" alone gives "cfg".
    const std::size_t name = qb::files::fileNameStart(path.c_str());
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name || dot + 1 == path.size())
        return {};
    return path.substr(dot + 1);
}

// Letter case is ignored, so "CFG" matches "cfg". N is deduced from the array, so the list has to
// be passed as an array and not as a pointer; its entries carry no dot.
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
    // An empty result stands both for a file that cannot be opened as a regular file and for one
    // with no bytes; a caller that must tell them apart has to ask fileSystemCause first.
    std::string bytes;
    qb::files::ReadFile file;
    if (qb::files::openReadFile(path.c_str(), &file) != qb::files::kFileRegular)
        return bytes;
    bytes.resize(max);
    std::size_t got = 0;
    // One read may give fewer bytes than asked for, so reading goes on until max is reached, the
    // file ends or a read fails. After a failure the bytes already read are kept, and the final
    // resize cuts off the unfilled rest.
    while (got < max) {
        const int64_t n = qb::files::readFile(file, bytes.data() + got, max - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    qb::files::closeReadFile(&file);
    bytes.resize(got);
    return bytes;
}

// The cause of a file that is there but cannot be looked at or opened, from errno (which the
// system may not set there: then it is taken for a refusal).
std::string refusalCause(int why)
{
    // Zero means that the system left no reason. It counts as a refusal only because the callers
    // clear errno before the call that may set it.
    if (why == EACCES || why == 0)
        return text(Msg::CausePermission);
    return text(Msg::CauseOpen, {std::strerror(why)});
}

} // namespace

std::string fileSystemCause(const std::string& path)
{
    // Cleared so that a value left by an earlier call is not taken for the reason of this one;
    // refusalCause reads 0 as "no reason given".
    errno = 0;
    switch (qb::files::fileKind(path.c_str())) {
    case qb::files::kFileMissing:
        return text(Msg::CauseMissing);
    case qb::files::kFileUnreadable:
        return refusalCause(errno);
    case qb::files::kFileFolder:
        return text(Msg::CauseFolder);
    case qb::files::kFileOther:
        return text(Msg::CauseNotRegular);
    default:
        break;
    }
    // Looking at the kind does not prove that the file can be read, so it is opened as well. It
    // may also disappear between the two steps, which is why "missing" is tested a second time.
    qb::files::ReadFile file;
    errno = 0;
    const int32_t kind = qb::files::openReadFile(path.c_str(), &file);
    if (kind != qb::files::kFileRegular)
        return kind == qb::files::kFileMissing ? text(Msg::CauseMissing) : refusalCause(errno);
    const uint64_t size = file.size;
    qb::files::closeReadFile(&file);
    if (size == 0)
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
    // At most 1 MiB (1 << 20 bytes) is looked at. A file that cannot be opened gives no bytes and
    // would end in true, so the caller must know beforehand that it is readable.
    const std::string bytes = headOf(path, 1 << 20);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        // The last line may lack its newline: end is then the size, and at becomes one more than
        // the size, which ends the loop. In "; note\r\n[a]\nk=1" the first two lines pass and the
        // third returns false.
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        // The first character that is not blank decides. A line that starts with anything but
        // these three counts as content, even when it is not of the form key=value.
        const char c = line[first];
        if (c != '#' && c != ';' && c != '[')
            return false;
    }
    // A zero byte means that the file is not text, so it is not reported as empty of settings even
    // if each line looked like a comment.
    return bytes.find('\0') == std::string::npos;
}

std::string streamCause(const Module& module, const std::string& path)
{
    // The library that says why: qb_mpegin beside the module (the only one with the reason).
    const qb::dynlib::Library library =
        qb::dynlib::open(moduleFolder(module) + "/" + qb::dynlib::libraryFileName("qb_mpegin"));
    // A missing library has its own cause, but a library without one of the three symbols gives an
    // empty string, which loadCause turns into its general stream message.
    if (!library)
        return text(Msg::CauseNoStreamLibrary);
    auto init = qb::dynlib::symbol<MPAStreamInfoInitFn>(library, MPA_MPEGIN_INIT_SYMBOL);
    auto getInfo = qb::dynlib::symbol<MPAStreamGetInfoFn>(library, MPA_MPEGIN_INFO_SYMBOL);
    auto reason = qb::dynlib::symbol<MPAStreamReasonTextFn>(library, MPA_MPEGIN_REASON_SYMBOL);
    if (!init || !getInfo || !reason)
        return {};
    auto info = std::make_unique<MPAStreamInfo>();
    // Zeroed before init, so that a field which init leaves alone has a known value. file_name is
    // set after init and only borrows the characters of path, which outlives info.
    std::memset(info.get(), 0, sizeof *info);
    init(info.get());
    info->file_name = path.c_str();
    if (getInfo(info.get()) == 0 && info->file_valid != 0 && info->audio_valid != 0)
        return {};
    const char* why = reason(info.get());
    // A std::string must not be built from a null pointer. The text is copied into the result
    // before info and library are destroyed.
    return why ? why : "";
}

std::string loadCause(const Module& module, const std::string& path)
{
    // This has to come first: the steps below take the file to be readable and not empty, so an
    // empty answer from them can no longer mean a missing or refused file.
    std::string cause = fileSystemCause(path);
    if (!cause.empty())
        return cause;
    const std::string extension = extensionOf(path);
    if (extension.empty())
        return text(Msg::CauseNoExtension,
                    {joined(qb::files::kConfigExtensions), joined(qb::files::kMediaExtensions)});
    // The file is readable and has a settings extension, yet the module refused it. That leaves
    // two causes: a zero byte in the first 1 MiB shows it is no text, otherwise it holds no
    // settings.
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
    // The folder with its separator ("/", "dir/", on Windows "C:\"), "." for none.
    const std::size_t name = qb::files::fileNameStart(path.c_str());
    const std::string folder = name == 0 ? "." : path.substr(0, name);
    // The checks go from the outside in, folder first and then the target, so that the cause named
    // is the first obstacle met.
    if (qb::files::fileKind(folder.c_str()) != qb::files::kFileFolder)
        return text(Msg::CauseNoFolder);
    if (!qb::files::mayAccess(folder.c_str(), qb::files::kMayWrite))
        return text(Msg::CauseFolderNotWritable);
    // A target that does not exist yet is normal for a save, so it is no cause in itself and falls
    // through to the general message.
    switch (qb::files::fileKind(path.c_str())) {
    case qb::files::kFileFolder:
        return text(Msg::CauseFolder);
    case qb::files::kFileOther:
        return text(Msg::CauseNotRegular);
    case qb::files::kFileRegular:
        if (!qb::files::mayAccess(path.c_str(), qb::files::kMayRead))
            return text(Msg::CausePermission);
        break;
    default:
        break;
    }
    return text(Msg::CauseNotSaved);
}
