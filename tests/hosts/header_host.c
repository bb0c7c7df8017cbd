/* SPDX-License-Identifier: MIT */
/*
 * A small host in plain C (or C++, the same text): loads the module named on the command line,
 * asks it for its name and prints the name and the record's size. Compiled by header_modes.sh in
 * every language mode a host may use. With QB_WRONG_LAYOUT the record's fields become 16 bits
 * wide, which the header's layout checks must refuse in every mode.
 */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#if defined(QB_WRONG_LAYOUT)
#include <stdint.h>
#define int32_t int16_t
#endif

#include "qb_config_mpa.h"

int main(int argc, char** argv)
{
    void* module;
    void* symbol;
    MPAConfigGetAPIExtFn getApi;
    MPAConfigInfoFn info;
    char name[64];

    if (argc != 2)
        return 2;
    module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return 3;
    /* A data pointer cannot be cast to a function pointer in ISO C; its bytes can be copied. */
    symbol = dlsym(module, "MPAConfigGetAPIExt");
    if (!symbol)
        return 4;
    memcpy(&getApi, &symbol, sizeof getApi);
    info = (MPAConfigInfoFn)getApi(MPA_ENTRY_INFO);
    memset(name, 0, sizeof name);
    if (!info || info(MPA_INFO_NAME, name) != MPA_RESULT_OK)
        return 5;
    printf("%s, record %u bytes, audio_type at %u\n", name, (unsigned)sizeof(MPASettings),
           (unsigned)offsetof(MPASettings, audio_type));
    dlclose(module);
    return 0;
}
