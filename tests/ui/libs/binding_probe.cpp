// SPDX-License-Identifier: MIT
// Runs the module's companion-library binding or a stream import in a process of its own, so
// that each test case can give it its own LD_LIBRARY_PATH (read only at process start).
//   binding_probe bind [runs]   bind, report, release (runs times)
//   binding_probe import FILE   import FILE into a record filled with 0x5A bytes
#include <QDebug>
#include <cstdio>
#include <cstring>
#include <string>

#include "companion_binding.h"
#include "library_loader.h"
#include "stream_import.h"

namespace {

std::string loaderName(const LibraryLoader* loader)
{
    if (!loader)
        return "none";
    if (!loader->handle)
        return "empty";
    return QString::fromWCharArray(loader->fileName).toStdString();
}

int bind(int runs)
{
    for (int run = 0; run < runs; ++run) {
        bindCompanionLibraries();
        MPASettings settings;
        std::memset(&settings, 0x5A, sizeof settings);
        boundAudioDefaults()(&settings, 3);
        const int32_t verdict = boundAudioChkSettings()(nullptr, &settings, 0, 48000, 0, nullptr);
        std::printf("encoder=%s streaminfo=%s local=%d defaults_mode=%d defaults_layer=%d "
                    "check=%d\n",
                    loaderName(boundEncoderLoader()).c_str(),
                    loaderName(boundStreamInfoLoader()).c_str(),
                    boundAudioDefaults() == localAudioDefaults ? 1 : 0, settings.audio_mode,
                    settings.audio_layer, verdict);
        std::fflush(stdout);
        releaseCompanionLibraries();
        std::printf("released encoder=%s streaminfo=%s\n", loaderName(boundEncoderLoader()).c_str(),
                    loaderName(boundStreamInfoLoader()).c_str());
    }
    return 0;
}

int import(const char* path)
{
    MPASettings settings;
    std::memset(&settings, 0x5A, sizeof settings);
    MPASettings before = settings;
    const int32_t result = importStreamSettings(&settings, path);
    std::printf("result=%d type=%d frequency=%d mode=%d layer=%d psych=%d bitrate=%d "
                "emphasis=%d extension=%d crc=%d copyright=%d original=%d",
                result, settings.audio_type, settings.audio_frequency, settings.audio_mode,
                settings.audio_layer, settings.psych_model, settings.audio_bitrate,
                settings.emphasis, settings.extension, settings.error_protection,
                settings.copyright, settings.original);
    // Every byte outside the eleven fields must be as before.
    bool othersKept = std::memcmp(reinterpret_cast<const char*>(&settings) + 36,
                                  reinterpret_cast<const char*>(&before) + 36, 4096 - 36) == 0 &&
                      std::memcmp(reinterpret_cast<const char*>(&settings) + 4104,
                                  reinterpret_cast<const char*>(&before) + 4104, 8192 - 4104) == 0;
    std::printf(" others_kept=%d unchanged=%d\n", othersKept ? 1 : 0,
                std::memcmp(&settings, &before, sizeof settings) == 0 ? 1 : 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "bind") == 0)
        return bind(argc >= 3 ? std::atoi(argv[2]) : 1);
    if (argc == 3 && std::strcmp(argv[1], "import") == 0)
        return import(argv[2]);
    std::fprintf(stderr, "usage: binding_probe bind [runs] | import FILE\n");
    return 2;
}
