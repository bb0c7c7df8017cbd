// SPDX-License-Identifier: MIT
// check FILE: runs the encoder library's settings check on a settings or media file and prints
// its messages, as the dialog would show them.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "encoder_library.h"
#include "qb_enc_mpa.h"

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
    EncoderLibrary encoder;
    std::string error;
    if (!openEncoderLibrary(module, EncoderUse::Check, encoder, error)) {
        reportError(error);
        return 1;
    }
    const int32_t verdict = encoder.check(stdoutResource, &settings, settings.audio_type,
                                          settings.audio_frequency, 0, nullptr);
    std::fflush(stdout);
    std::printf("%s\n", verdict == 0 ? "accepted" : "rejected");
    return verdict == 0 ? 0 : 1;
}
