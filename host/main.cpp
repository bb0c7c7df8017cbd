// SPDX-License-Identifier: MIT
// mpa-config: a command-line host of the configuration module. It uses the module only as any
// host would: load it, MPAConfigGetAPIExt, the entry points.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "dynlib.h"
#include "std_streams.h"

// The module's folder relative to the executable's: ../lib in the build tree and under a plain
// install prefix; the build sets another for the Debian package layout, where the module lives in
// a private folder of the multiarch library directory.
#ifndef QB_MODULE_RELATIVE_DIR
#define QB_MODULE_RELATIVE_DIR "../lib"
#endif

namespace {

// The default module path: qb_config_mpa.so (qb_config_mpa.dll on Windows) in
// QB_MODULE_RELATIVE_DIR beside the executable.
std::string defaultModulePath()
{
    return executableFolder() + "/" QB_MODULE_RELATIVE_DIR "/" +
           qb::dynlib::libraryFileName("qb_config_mpa");
}

const char usage[] =
    "usage: mpa-config [--module PATH] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  info                    the module's information codes 1 to 5\n"
    "  show FILE [--json]      the eleven settings a .cfg/.ini or MPEG media file gives\n"
    "  import FILE             the audio parameters of an MPEG media file, with their meaning\n"
    "  set FILE key=value...   load a settings file (or start empty), change keys, save it\n"
    "                          (keys: audio_type audio_frequency audio_mode audio_layer\n"
    "                          psych_model audio_bitrate emphasis extension error_protection\n"
    "                          copyright original; values: decimal or 0x hexadecimal)\n"
    "  check FILE              run the encoder library's check on the settings of FILE\n"
    "  dialog [FILE] [--flags F] [--parent WINDOW]\n"
    "                          show the configuration dialog; on OK save back to FILE (or print\n"
    "                          the settings). F is a number or names joined by commas: basic,\n"
    "                          files, no-initial-check, coloured, hide-banner, lock-preset\n"
    "                          (default basic,files,coloured). WINDOW is an X11 window id.\n"
    "                          Exit code 0 on OK, 1 on Cancel.\n"
    "  encode [--settings FILE | --like MEDIA] [--jobs N] [--quiet] IN OUT\n"
    "                          encode IN (WAV, AIFF, FLAC, ... as libsndfile reads them; - for\n"
    "                          standard input) into the elementary MPEG audio stream OUT (- for\n"
    "                          standard output) with the encoder library, after its check.\n"
    "                          Settings: from FILE (.cfg/.ini), like the stream of MEDIA, or else\n"
    "                          the MPEG-1 preset's defaults at IN's rate (48 kHz when that is\n"
    "                          not 32, 44.1 or 48 kHz). IN is resampled to the settings' rate,\n"
    "                          stereo folded to mono or mono spread to both channels as the mode\n"
    "                          needs; more than two channels are refused. --jobs N: encode a\n"
    "                          seekable IN in chunks on N threads (default: the machine's cores).\n"
    "                          --quiet: no progress line (it shows only on a terminal anyway).\n"
    "                          The check's messages and the notes go to stderr; exit 1 when the\n"
    "                          check refuses or the encode fails, and then no OUT is left.\n"
    "\n"
    "Options:\n"
    "  --module PATH           the module to load (default: qb_config_mpa.so in\n"
    "                          " QB_MODULE_RELATIVE_DIR "/ beside this program)\n"
    "  --version               the version of mpa-config\n"
    "  --help                  this text\n"
    "\n"
    "Exit codes: 0 success, 1 failure or cancelled dialog, 2 usage error.\n";

struct Command
{
    const char* name;
    int (*run)(Module&, const Args&);
};

const Command commands[] = {
    {"info", commandInfo},     {"show", commandShow},   {"import", commandImport},
    {"set", commandSet},       {"check", commandCheck}, {"dialog", commandDialog},
    {"encode", commandEncode},
};

} // namespace

void reportError(const std::string& message)
{
    std::fprintf(stderr, "mpa-config: %s\n", message.c_str());
}

int main(int argc, char** argv)
{
    // UTF-8 whatever the system hands main (on Windows, the ANSI code page).
    const std::vector<std::string> argument = qb::platform::programArguments(argc, argv);
    argc = static_cast<int>(argument.size());
    std::string modulePath = defaultModulePath();
    int i = 1;
    for (; i < argc; ++i) {
        if (argument[i] == "--help" || argument[i] == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argument[i] == "--version") {
            std::printf("mpa-config %s\n", QB_VERSION_TEXT);
            return 0;
        }
        if (argument[i] == "--module") {
            if (i + 1 >= argc) {
                reportError("--module needs a path");
                return 2;
            }
            modulePath = argument[++i];
            continue;
        }
        break;
    }
    if (i >= argc) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string& name = argument[i];
    Args args(argument.begin() + i + 1, argument.end());
    for (const std::string& a : args) {
        if (a == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    for (const Command& c : commands) {
        if (name != c.name)
            continue;
        Module module;
        std::string error;
        if (!openModule(modulePath, module, error)) {
            reportError(error);
            return 1;
        }
        const int code = c.run(module, args);
        closeModule(module);
        return code;
    }
    reportError("unknown command '" + name + "' (see mpa-config --help)");
    return 2;
}
