/* SPDX-License-Identifier: MIT */
/*
 * A host as a Windows application would be: loads the module by the full path given, from
 * wherever the host itself lies, and uses it through MPAConfigGetAPIExt alone. It prints the
 * platform and version texts, saves settings into a file and loads them back, and imports a
 * stream (through the stream-information library beside the module):
 *   zip_host.exe MODULE.dll SETTINGS.cfg STREAM.mp2
 * Exit 0 when everything answered as the module's header says.
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "qb_config_mpa.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: zip_host MODULE.dll SETTINGS.cfg STREAM.mp2\n");
        return 2;
    }
    /* No error box for a missing DLL: the failure is answered here. */
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExA(argv[1], NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == NULL) {
        fprintf(stderr, "zip_host: cannot load %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    MPAConfigGetAPIExtFn getApi =
        (MPAConfigGetAPIExtFn)(void (*)(void))GetProcAddress(module, "MPAConfigGetAPIExt");
    if (getApi == NULL) {
        fprintf(stderr, "zip_host: no MPAConfigGetAPIExt\n");
        return 1;
    }
    MPAConfigInfoFn info = (MPAConfigInfoFn)getApi(MPA_ENTRY_INFO);
    MPAConfigLoadFn load = (MPAConfigLoadFn)getApi(MPA_ENTRY_LOAD);
    MPAConfigSaveFn save = (MPAConfigSaveFn)getApi(MPA_ENTRY_SAVE);
    if (info == NULL || load == NULL || save == NULL) {
        fprintf(stderr, "zip_host: an entry point is missing\n");
        return 1;
    }
    char text[64];
    memset(text, 0, sizeof text);
    if (info(MPA_INFO_PLATFORM, text) != 0)
        return 1;
    printf("platform: %s\n", text);
    memset(text, 0, sizeof text);
    if (info(MPA_INFO_VERSION, text) != 0)
        return 1;
    printf("version: %s\n", text);

    static MPASettings saved, loaded, imported;
    saved.audio_type = 4;
    saved.audio_frequency = 48000;
    saved.audio_layer = 2;
    saved.psych_model = 1;
    saved.audio_bitrate = 11;
    if (save(&saved, argv[2]) != 0) {
        fprintf(stderr, "zip_host: save failed\n");
        return 1;
    }
    if (load(&loaded, argv[2]) != 0 || loaded.audio_bitrate != 11 ||
        loaded.audio_frequency != 48000) {
        fprintf(stderr, "zip_host: the saved settings did not load back\n");
        return 1;
    }
    printf("settings: saved and loaded\n");
    if (load(&imported, argv[3]) != 0) {
        fprintf(stderr, "zip_host: import failed\n");
        return 1;
    }
    printf("import: layer %d, %d Hz, bitrate index %d\n", (int)imported.audio_layer,
           (int)imported.audio_frequency, (int)imported.audio_bitrate);
    FreeLibrary(module);
    return 0;
}
