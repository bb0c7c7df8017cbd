/* SPDX-License-Identifier: MIT */
/* mpa-cmake-host: a host of the configuration module built with CMake through
 * find_package(QbConfigMpa) (see CMakeLists.txt beside it). It loads the module the package
 * names, reads a settings file into the host's record and prints the module's version and the
 * audio layer, bitrate index and mode of the settings.
 *
 *   mpa-cmake-host [SETTINGS.cfg]
 */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include <qb_config_mpa.h>

int main(int argc, char** argv)
{
    void* module = dlopen(QB_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "mpa-cmake-host: cannot load %s: %s\n", QB_MODULE, dlerror());
        return 1;
    }
    MPAConfigGetAPIExtFn getApi = (MPAConfigGetAPIExtFn)dlsym(module, "MPAConfigGetAPIExt");
    MPAConfigInfoFn info = getApi ? (MPAConfigInfoFn)getApi(MPA_ENTRY_INFO) : NULL;
    MPAConfigLoadFn load = getApi ? (MPAConfigLoadFn)getApi(MPA_ENTRY_LOAD) : NULL;
    if (!info || !load) {
        fprintf(stderr, "mpa-cmake-host: %s lacks an entry point\n", QB_MODULE);
        dlclose(module);
        return 1;
    }
    char version[128] = {0};
    if (info(MPA_INFO_VERSION, version) != MPA_RESULT_OK) {
        fprintf(stderr, "mpa-cmake-host: no version from the module\n");
        dlclose(module);
        return 1;
    }
    printf("module: %s\nversion: %s\n", QB_MODULE, version);
    int result = 0;
    if (argc > 1) {
        static MPASettings settings; /* 8192 bytes: not on the stack */
        memset(&settings, 0, sizeof settings);
        if (load(&settings, argv[1]) != MPA_RESULT_OK) {
            fprintf(stderr, "mpa-cmake-host: cannot load %s\n", argv[1]);
            result = 1;
        } else {
            printf("audio_layer: %d\naudio_bitrate: %d\naudio_mode: %d\n",
                   (int)settings.audio_layer, (int)settings.audio_bitrate,
                   (int)settings.audio_mode);
        }
    }
    dlclose(module);
    return result;
}
