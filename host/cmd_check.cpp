// SPDX-License-Identifier: MIT
// check FILE: runs the encoder library's settings check on a settings or media file and prints
// its messages, as the dialog would show them.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

#include "commands.h"
#include "qb_enc_mpa.h"

namespace {

void printMessage(const char* kind, const char* format, va_list args)
{
    std::printf("%s: ", kind);
    std::vprintf(format, args);
    std::printf("\n");
}

void errorHandler(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printMessage("error", format, args);
    va_end(args);
}

void warningHandler(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printMessage("warning", format, args);
    va_end(args);
}

void infoHandler(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printMessage("info", format, args);
    va_end(args);
}

void progressHandler(const char*, ...) {}

void* getResource(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "malloc") == 0)
        return reinterpret_cast<void*>(&std::malloc);
    if (std::strcmp(name, "free") == 0)
        return reinterpret_cast<void*>(&std::free);
    if (std::strcmp(name, "err_printf") == 0)
        return reinterpret_cast<void*>(&errorHandler);
    if (std::strcmp(name, "prg_printf") == 0)
        return reinterpret_cast<void*>(&progressHandler);
    if (std::strcmp(name, "wrn_printf") == 0)
        return reinterpret_cast<void*>(&warningHandler);
    if (std::strcmp(name, "inf_printf") == 0)
        return reinterpret_cast<void*>(&infoHandler);
    return nullptr;
}

// The encoder library beside the module, else by name in the system's search order.
void* openEncoder(const Module& module)
{
    const std::string folder = moduleFolder(module);
    for (const char* base : {"qb_enc_mpa.so", "qb_mpgaout.so"}) {
        if (void* h = dlopen((folder + "/" + base).c_str(), RTLD_NOW | RTLD_LOCAL))
            return h;
        if (void* h = dlopen(base, RTLD_NOW | RTLD_LOCAL))
            return h;
    }
    return nullptr;
}

} // namespace

int commandCheck(Module& module, const Args& args)
{
    if (args.size() != 1) {
        reportError("check needs one settings or media file");
        return 2;
    }
    MPASettings settings;
    std::memset(&settings, 0, sizeof settings);
    if (module.load(&settings, args[0].c_str()) != MPA_RESULT_OK) {
        reportError("cannot load " + args[0]);
        return 1;
    }
    void* encoder = openEncoder(module);
    if (!encoder) {
        reportError("no encoder library (qb_enc_mpa.so) beside the module or on the search path");
        return 1;
    }
    auto check = reinterpret_cast<MPAAudioChkSettingsFn>(dlsym(encoder, MPA_ENC_CHECK_SYMBOL));
    if (!check) {
        reportError("the encoder library lacks mpegOutAudioChkSettings");
        dlclose(encoder);
        return 1;
    }
    const int32_t verdict =
        check(getResource, &settings, settings.audio_type, settings.audio_frequency, 0, nullptr);
    std::fflush(stdout);
    dlclose(encoder);
    std::printf("%s\n", verdict == 0 ? "accepted" : "rejected");
    return verdict == 0 ? 0 : 1;
}
