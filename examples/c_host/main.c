/* SPDX-License-Identifier: MIT */
/* mpa-c-host: the smallest host of the configuration module, in C. It is built against the
 * installed SDK through pkg-config alone (see the Makefile beside it), loads qb_config_mpa.so from
 * the folder that pkg-config's variable moduledir names, and prints the module's information
 * codes 1 to 5.
 *
 *   mpa-c-host [MODULE]     (default: QB_MODULE_DIR/qb_config_mpa.so)
 */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include <qb_config_mpa.h>

#ifndef QB_MODULE_DIR
#error "build with -DQB_MODULE_DIR=\"$(pkg-config --variable=moduledir qb-config-mpa)\""
#endif

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : QB_MODULE_DIR "/qb_config_mpa.so";
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "mpa-c-host: cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    MPAConfigGetAPIExtFn getApi = (MPAConfigGetAPIExtFn)dlsym(module, "MPAConfigGetAPIExt");
    MPAConfigInfoFn info = getApi ? (MPAConfigInfoFn)getApi(MPA_ENTRY_INFO) : NULL;
    if (!info) {
        fprintf(stderr, "mpa-c-host: %s has no information entry\n", path);
        dlclose(module);
        return 1;
    }
    printf("module: %s\n", path);
    for (int32_t code = MPA_INFO_NAME; code <= MPA_INFO_PLATFORM; ++code) {
        /* The texts are at most 127 bytes and terminated; the integers are 32 bits. */
        unsigned char buffer[128] = {0};
        if (info(code, buffer) != MPA_RESULT_OK) {
            fprintf(stderr, "mpa-c-host: no answer to information code %d\n", (int)code);
            dlclose(module);
            return 1;
        }
        if (code == MPA_INFO_INT0 || code == MPA_INFO_INT1) {
            int32_t value;
            memcpy(&value, buffer, sizeof value);
            printf("%d: %d\n", (int)code, (int)value);
        } else {
            printf("%d: %s\n", (int)code, (const char*)buffer);
        }
    }
    dlclose(module);
    return 0;
}
