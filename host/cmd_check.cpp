// SPDX-License-Identifier: MIT
// check FILE: runs the encoder library's settings check on a settings or media file and prints
// its messages, as the dialog would show them.
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

#include "commands.h"
#include "encoder_library.h"
#include "qb_enc_mpa.h"

namespace {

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
        check(stdoutResource, &settings, settings.audio_type, settings.audio_frequency, 0, nullptr);
    std::fflush(stdout);
    dlclose(encoder);
    std::printf("%s\n", verdict == 0 ? "accepted" : "rejected");
    return verdict == 0 ? 0 : 1;
}
