// SPDX-License-Identifier: MIT
// check FILE: runs the encoder library's settings check on a settings or media file and prints
// its messages, as the dialog would show them; --json gives the verdict and the messages as one
// object, with "unreadable" for a file that gave no settings.
#include <cstdio>
#include <cstring>

#include "check_messages.h"
#include "commands.h"
#include "encoder_library.h"
#include "json_text.h"
#include "load_cause.h"
#include "messages.h"
#include "qb_enc_mpa.h"

namespace {

void printJson(const std::string& path, const char* verdict,
               const std::vector<CheckMessage>& messages)
{
    std::printf("{\"file\": %s, \"verdict\": \"%s\", \"messages\": [", jsonString(path).c_str(),
                verdict);
    for (std::size_t i = 0; i < messages.size(); ++i)
        std::printf("%s{\"level\": \"%s\", \"text\": %s}", i ? ", " : "", messages[i].level.c_str(),
                    jsonString(messages[i].text).c_str());
    std::printf("]}\n");
}

} // namespace

int runSettingsCheck(const Module& module, const MPASettings& settings, bool toStdout,
                     std::string& error)
{
    EncoderLibrary encoder;
    if (!openEncoderLibrary(module, EncoderUse::Check, encoder, error))
        return -1;
    setupMessageLocalization(moduleFolder(module));
    const int32_t verdict =
        encoder.check(toStdout ? stdoutResource : stderrResource, &settings, settings.audio_type,
                      settings.audio_frequency, 0, nullptr);
    return verdict == 0 ? 0 : 1;
}

int commandCheck(Module& module, const CommandLine& line)
{
    const std::string& path = line.operands[0];
    const bool json = line.has("json");
    MPASettings settings;
    std::memset(&settings, 0, sizeof settings);
    if (module.load(&settings, path.c_str()) != MPA_RESULT_OK) {
        const std::string cause = loadCause(module, path);
        report(Msg::FileCause, {path, cause});
        if (json)
            printJson(path, "unreadable", {{"error", cause}});
        return 1;
    }
    if (json)
        collectCheckMessages();
    std::string error;
    const int verdict = runSettingsCheck(module, settings, true, error);
    const std::vector<CheckMessage> messages =
        json ? takeCheckMessages() : std::vector<CheckMessage>();
    if (verdict < 0) {
        reportLine(error);
        return 1;
    }
    if (json)
        printJson(path, verdict == 0 ? "accepted" : "rejected", messages);
    else
        std::printf("%s\n", verdict == 0 ? "accepted" : "rejected");
    return verdict == 0 ? 0 : 1;
}
