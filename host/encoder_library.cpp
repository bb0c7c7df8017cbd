// SPDX-License-Identifier: MIT
#include "encoder_library.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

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

void progressHandler(const char*, ...) {}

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

template <typename Fn> bool resolve(void* handle, const char* symbol, Fn& fn, std::string& error)
{
    fn = reinterpret_cast<Fn>(dlsym(handle, symbol));
    if (!fn)
        error = std::string("the encoder library lacks ") + symbol +
                " (an encoder library without the encoding interface)";
    return fn != nullptr;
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

bool openEncoderLibrary(const Module& module, EncoderLibrary& library, std::string& error)
{
    library = EncoderLibrary{};
    const std::string path = moduleFolder(module) + "/qb_enc_mpa.so";
    library.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) {
        const char* why = dlerror();
        error = "cannot load the encoder library " + path + (why ? std::string(": ") + why : "");
        return false;
    }
    const bool ok =
        resolve(library.handle, MPA_ENC_DEFAULTS_SYMBOL, library.defaults, error) &&
        resolve(library.handle, MPA_ENC_API_VERSION_SYMBOL, library.apiVersion, error) &&
        resolve(library.handle, MPA_ENC_OPEN_SYMBOL, library.open, error) &&
        resolve(library.handle, MPA_ENC_GET_INFO_SYMBOL, library.getInfo, error) &&
        resolve(library.handle, MPA_ENC_MAX_OUTPUT_SYMBOL, library.maxOutput, error) &&
        resolve(library.handle, MPA_ENC_FEED_SYMBOL, library.feed, error) &&
        resolve(library.handle, MPA_ENC_FLUSH_SYMBOL, library.flush, error) &&
        resolve(library.handle, MPA_ENC_CLOSE_SYMBOL, library.close, error);
    if (ok && library.apiVersion() != MPA_ENC_API_VERSION) {
        error = "the encoder library speaks encoding interface version " +
                std::to_string(library.apiVersion()) + ", this program version " +
                std::to_string(MPA_ENC_API_VERSION);
        closeEncoderLibrary(library);
        return false;
    }
    if (!ok)
        closeEncoderLibrary(library);
    return ok;
}

void closeEncoderLibrary(EncoderLibrary& library)
{
    if (library.handle)
        dlclose(library.handle);
    library = EncoderLibrary{};
}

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
    default:
        return "unknown error";
    }
}
