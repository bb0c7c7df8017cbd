// SPDX-License-Identifier: MIT
#include "stream_import.h"

#include <cstring>
#include <memory>
#include <new>

#include "companion_names.h"
#include "library_loader.h"
#include "qb_mpegin.h"

namespace {

// Fills the settings from a media file through a library that stays loaded only for the call. The
// binding keeps the loader beside the two functions resolved from it, since they are valid only
// while the library is loaded. The steps depend on each other: load, resolve, init, set the path,
// query, copy. A failing step returns early, and the loader's deleter unloads the library then
// too.
struct StreamInfoBinding
{
    LibraryLoaderPtr loader;
    MPAStreamInfoInitFn init = nullptr;
    MPAStreamGetInfoFn getInfo = nullptr;
};

} // namespace

int32_t importStreamSettings(MPASettings* settings, const char* path)
{
    StreamInfoBinding binding;
    // The record is large; it lives on the heap for the call.
    std::unique_ptr<MPAStreamInfo> info(new (std::nothrow) MPAStreamInfo);
    if (!info || !settings || !path)
        return MPA_RESULT_FAILED;
    std::memset(info.get(), 0, sizeof(MPAStreamInfo));

    binding.loader.reset(libraryLoaderCreate());
    if (!binding.loader ||
        libraryLoaderOpenFirst(binding.loader.get(), kStreamInfoLibraryCandidates) < 0)
        return MPA_RESULT_FAILED;
    binding.init = reinterpret_cast<MPAStreamInfoInitFn>(
        libraryLoaderResolve(binding.loader.get(), MPA_MPEGIN_INIT_SYMBOL));
    binding.getInfo = reinterpret_cast<MPAStreamGetInfoFn>(
        libraryLoaderResolve(binding.loader.get(), MPA_MPEGIN_INFO_SYMBOL));
    if (!binding.init || !binding.getInfo)
        return MPA_RESULT_FAILED;

    binding.init(info.get());
    // Set after the init, which may clear the record.
    info->file_name = path;
    // Success takes a 0 return and both flags set. The settings are first written after this test,
    // so a failure leaves them as they were.
    if (binding.getInfo(info.get()) != 0 || info->file_valid == 0 || info->audio_valid == 0)
        return MPA_RESULT_FAILED;

    settings->audio_type = info->stream_type;
    settings->audio_frequency = info->sample_rate;
    // Inverted: in an MPEG audio header a protection bit of 0 means that a checksum is present, so
    // 0 gives 1.
    settings->error_protection = info->protection_bit == 0 ? 1 : 0;
    settings->audio_layer = info->layer;
    settings->psych_model = 2; // a stream does not tell its psychoacoustic model
    settings->audio_mode = info->channel_mode;
    settings->emphasis = info->emphasis;
    settings->audio_bitrate = info->bitrate_index;
    settings->extension = info->private_bit;
    settings->copyright = info->copyright;
    settings->original = info->original;
    return MPA_RESULT_OK;
}
