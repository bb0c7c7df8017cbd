// SPDX-License-Identifier: MIT
#include "encoder_library.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "companion_names.h"

#include "check_messages.h"

namespace {

// The three message handlers, for standard output (ToStdout) or standard error.
template <bool ToStdout> void errorHandler(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    deliverCheckMessage(ToStdout, "error", format, args);
    va_end(args);
}

template <bool ToStdout> void warningHandler(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    deliverCheckMessage(ToStdout, "warning", format, args);
    va_end(args);
}

template <bool ToStdout> void infoHandler(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    deliverCheckMessage(ToStdout, "info", format, args);
    va_end(args);
}

// Swallows progress output; a real function is still handed out, so a request for "prg_printf"
// gets a callable pointer and not null.
void progressHandler(const char*, ...) {}

// Maps a resource name to a function address passed as void*, so the receiver must cast it back to
// the exact signature. The ToStdout flag is fixed at compile time because the handlers get no
// context argument that could carry the stream choice. Unknown names yield null.
template <bool ToStdout> void* messageResource(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "malloc") == 0)
        return reinterpret_cast<void*>(&std::malloc);
    if (std::strcmp(name, "free") == 0)
        return reinterpret_cast<void*>(&std::free);
    if (std::strcmp(name, "err_printf") == 0)
        return reinterpret_cast<void*>(&errorHandler<ToStdout>);
    if (std::strcmp(name, "prg_printf") == 0)
        return reinterpret_cast<void*>(&progressHandler);
    if (std::strcmp(name, "wrn_printf") == 0)
        return reinterpret_cast<void*>(&warningHandler<ToStdout>);
    if (std::strcmp(name, "inf_printf") == 0)
        return reinterpret_cast<void*>(&infoHandler<ToStdout>);
    return nullptr;
}

// Fn is deduced from the field passed in, so the cast follows that field's declared type and
// nothing checks it against the library's real function. On failure fn is null and error names the
// symbol; on success error is left alone.
template <typename Fn>
bool resolve(const LibraryLoader* loader, const char* symbol, Fn& fn, std::string& error)
{
    fn = reinterpret_cast<Fn>(libraryLoaderResolve(loader, symbol));
    if (!fn)
        error = "the encoder library " + qb::dynlib::utf8FromWide(loader->fileName) + " lacks " +
                symbol + " (an encoder library without the encoding interface)";
    return fn != nullptr;
}

// The candidates' file names, for a message: "qb_enc_mpa.so or qb_mpgaout.so".
std::string candidateNames()
{
    std::string names;
    // The candidate table ends with a null entry; " or " goes before each name except the first.
    for (int i = 0; kEncoderLibraryCandidates[i]; ++i)
        names += (i ? " or " : "") + qb::dynlib::libraryFileName(
                                         qb::dynlib::utf8FromWide(kEncoderLibraryCandidates[i]));
    return names;
}

} // namespace

void* stderrResource(const char* name)
{
    return messageResource<false>(name);
}

void* stdoutResource(const char* name)
{
    return messageResource<true>(name);
}

bool openEncoderLibrary(const Module& module, EncoderUse use, EncoderLibrary& library,
                        std::string& error)
{
    // Starts from an empty object, so function pointers from an earlier use of the same variable
    // can't survive a failed open.
    library = EncoderLibrary{};
    library.loader.reset(libraryLoaderCreate());
    const std::string folder = moduleFolder(module);
    // The order matters: the loader is tested before its pointer is used, and an empty module
    // folder fails without trying to open anything.
    if (!library.loader || folder.empty() ||
        libraryLoaderOpenFirst(library.loader.get(), kEncoderLibraryCandidates, folder.c_str()) <
            0) {
        library = EncoderLibrary{};
        error = "no encoder library (" + candidateNames() + ") beside the module (" + folder +
                ") or on the search path";
        return false;
    }
    const LibraryLoader* l = library.loader.get();
    // The check function is needed for every use; the encoding functions are looked up only for
    // EncoderUse::Encode, so a library that offers just the check is still accepted for checking.
    bool ok = resolve(l, MPA_ENC_CHECK_SYMBOL, library.check, error);
    // The chain stops at the first missing symbol, so error names that one and the later fields
    // stay unresolved.
    if (ok && use == EncoderUse::Encode)
        ok = resolve(l, MPA_ENC_DEFAULTS_SYMBOL, library.defaults, error) &&
             resolve(l, MPA_ENC_API_VERSION_SYMBOL, library.apiVersion, error) &&
             resolve(l, MPA_ENC_OPEN_SYMBOL, library.open, error) &&
             resolve(l, MPA_ENC_GET_INFO_SYMBOL, library.getInfo, error) &&
             resolve(l, MPA_ENC_MAX_OUTPUT_SYMBOL, library.maxOutput, error) &&
             resolve(l, MPA_ENC_FEED_SYMBOL, library.feed, error) &&
             resolve(l, MPA_ENC_FLUSH_SYMBOL, library.flush, error) &&
             resolve(l, MPA_ENC_CLOSE_SYMBOL, library.close, error);
    // ok must be tested first: apiVersion is callable only once the chain above has resolved it.
    // The version must match exactly, newer or older alike.
    if (ok && use == EncoderUse::Encode && library.apiVersion() != MPA_ENC_API_VERSION) {
        error = "the encoder library speaks encoding interface version " +
                std::to_string(library.apiVersion()) + ", this program version " +
                std::to_string(MPA_ENC_API_VERSION);
        ok = false;
    }
    // A partly resolved library is never handed back: on failure the caller gets the empty object,
    // with the reason in error.
    if (!ok)
        library = EncoderLibrary{};
    return ok;
}

EncoderPtr openEncoder(const EncoderLibrary& library, MPAGetResourceFn resource,
                       const MPASettings* settings, int32_t& rc)
{
    // Null beforehand, so an open that fails without writing the handle leaves nothing to close.
    MPAEncoder* encoder = nullptr;
    rc = library.open(resource, settings, &encoder);
    // The handle is owned before rc is looked at, so an encoder handed out together with an error
    // code is released by the reset and doesn't leak. Callers find the cause in rc, which
    // encoderErrorText turns into words.
    EncoderPtr owned(encoder, EncoderClose{library.close});
    if (rc != 0)
        owned.reset();
    return owned;
}

// Returns string literals, so the caller frees nothing. Feed and flush results below zero come
// here as they are; zero or more is a byte count there and no error.
const char* encoderErrorText(int32_t code)
{
    switch (code) {
    case MPA_ENC_ERR_ARGUMENT:
        return "invalid argument";
    case MPA_ENC_ERR_SETTINGS:
        return "the settings check refused the settings";
    case MPA_ENC_ERR_MEMORY:
        return "out of memory";
    case MPA_ENC_ERR_STATE:
        return "call after the flush";
    case MPA_ENC_ERR_BUFFER:
        return "output buffer too small";
    case MPA_ENC_ERR_INTERNAL:
        return "the encoding back end failed";
    // Also catches codes this program has no name for, so the result is never null and can be
    // appended to a message directly.
    default:
        return "unknown error";
    }
}
