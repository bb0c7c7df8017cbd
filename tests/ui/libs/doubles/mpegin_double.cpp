// SPDX-License-Identifier: MIT
// A stand-in stream-information library for import tests. The file it is asked about holds
// "name=value" words that say what to answer: result, file_valid, audio_valid and every field
// the module copies. The init clears the whole record, as a real library may.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qb_export.h"
#include "qb_mpegin.h"

QB_EXPORT void mpegInInfoInit(MPAStreamInfo* info)
{
    std::memset(info, 0, sizeof *info);
}

QB_EXPORT int32_t mpegInGetInfo(MPAStreamInfo* info)
{
    if (!info->file_name)
        return 2;
    std::FILE* f = std::fopen(info->file_name, "r");
    if (!f)
        return 3;
    int32_t result = 0;
    char name[64];
    int value = 0;
    struct Field
    {
        const char* name;
        int32_t* target;
    } fields[] = {
        {"result", &result},
        {"file_valid", &info->file_valid},
        {"audio_valid", &info->audio_valid},
        {"sample_rate", &info->sample_rate},
        {"channel_mode", &info->channel_mode},
        {"layer", &info->layer},
        {"protection_bit", &info->protection_bit},
        {"bitrate_index", &info->bitrate_index},
        {"private_bit", &info->private_bit},
        {"copyright", &info->copyright},
        {"original", &info->original},
        {"emphasis", &info->emphasis},
        {"stream_type", &info->stream_type},
    };
    while (std::fscanf(f, " %63[^=]=%d", name, &value) == 2) {
        for (Field& field : fields) {
            if (std::strcmp(field.name, name) == 0)
                *field.target = value;
        }
    }
    std::fclose(f);
    return result;
}
