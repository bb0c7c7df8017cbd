// SPDX-License-Identifier: MIT
// In-process stream import: MPAConfigLoad of the module against libavformat's
// avformat_open_input + avformat_find_stream_info on the same file, measured side by side.
//
//   qb_bench_import MODULE ROUNDS CALLS FILE...
//   qb_bench_import count MODULE (ours|lavf) FILE N     N calls of one side, for callgrind
//
// For each file and each round, CALLS calls of each side are timed back to back (the side that
// goes first alternates from round to round) and the mean time of one call is kept. Prints one
// JSON object per file: the per-round means of both sides in microseconds, whether each side
// succeeded, and what libavformat reported for the first audio stream.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "module.h"
#include "qb_config_mpa.h"

#ifdef QB_HAVE_LIBAVFORMAT
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct LavfResult
{
    bool ok = false;
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    long long bitRate = 0;
};

#ifdef QB_HAVE_LIBAVFORMAT
LavfResult lavfProbe(const char* path)
{
    LavfResult r;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path, nullptr, nullptr) < 0)
        return r;
    if (avformat_find_stream_info(ctx, nullptr) >= 0) {
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVCodecParameters* p = ctx->streams[i]->codecpar;
            if (p->codec_type != AVMEDIA_TYPE_AUDIO)
                continue;
            r.ok = true;
            r.codec = avcodec_get_name(p->codec_id);
            r.sampleRate = p->sample_rate;
            r.channels = p->ch_layout.nb_channels;
            r.bitRate = p->bit_rate;
            break;
        }
    }
    avformat_close_input(&ctx);
    return r;
}
#endif

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void printList(const char* name, const std::vector<double>& v)
{
    std::printf("\"%s\": [", name);
    for (size_t i = 0; i < v.size(); ++i)
        std::printf("%s%.3f", i ? ", " : "", v[i]);
    std::printf("]");
}

// The loop that callgrind counts (--toggle-collect=*countedLoop*).
__attribute__((noinline)) void countedLoop(MPAConfigLoadFn load, bool ours, const char* path, int n)
{
    static MPASettings s;
    for (int i = 0; i < n; ++i) {
        if (ours)
            load(&s, path);
#ifdef QB_HAVE_LIBAVFORMAT
        else
            lavfProbe(path);
#endif
    }
}

// The load entry of the module at path, as a host resolves it; null (reported) on failure. The
// module stays loaded until the process ends.
MPAConfigLoadFn openLoadEntry(const char* path)
{
    static Module module;
    std::string error;
    if (!openModule(path, module, error)) {
        std::fprintf(stderr, "qb_bench_import: %s\n", error.c_str());
        return nullptr;
    }
    return module.load;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "count") == 0) {
        // count MODULE (ours|lavf) FILE N: N calls of one side, for callgrind.
        MPAConfigLoadFn load = openLoadEntry(argv[2]);
        if (load == nullptr)
            return 1;
#ifdef QB_HAVE_LIBAVFORMAT
        av_log_set_level(AV_LOG_QUIET);
#endif
        const bool ours = std::strcmp(argv[3], "ours") == 0;
        // First call outside the count: lazy binding, first-use caches.
        static MPASettings warm;
        if (ours)
            load(&warm, argv[4]);
#ifdef QB_HAVE_LIBAVFORMAT
        else
            lavfProbe(argv[4]);
#endif
        countedLoop(load, ours, argv[4], std::atoi(argv[5]));
        return 0;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: qb_bench_import MODULE ROUNDS CALLS FILE...\n");
        return 2;
    }
    MPAConfigLoadFn load = openLoadEntry(argv[1]);
    if (load == nullptr)
        return 1;
    const int rounds = std::atoi(argv[2]);
    const int calls = std::atoi(argv[3]);
#ifdef QB_HAVE_LIBAVFORMAT
    av_log_set_level(AV_LOG_QUIET);
#endif
    static MPASettings settings;
    for (int f = 4; f < argc; ++f) {
        const char* path = argv[f];
        std::vector<double> ours, lavf;
        bool oursOk = true;
        LavfResult lr;
        auto timeOurs = [&] {
            const auto t0 = Clock::now();
            for (int i = 0; i < calls; ++i) {
                std::memset(&settings, 0, sizeof settings);
                oursOk = load(&settings, path) == 0 && oursOk;
            }
            ours.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                           calls);
        };
        auto timeLavf = [&] {
#ifdef QB_HAVE_LIBAVFORMAT
            const auto t0 = Clock::now();
            for (int i = 0; i < calls; ++i)
                lr = lavfProbe(path);
            lavf.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                           calls);
#endif
        };
        timeOurs(); // warm the page cache and the loader's caches on both sides
        timeLavf();
        ours.clear();
        lavf.clear();
        for (int r = 0; r < rounds; ++r) {
            if (r % 2 == 0) {
                timeOurs();
                timeLavf();
            } else {
                timeLavf();
                timeOurs();
            }
        }
        std::printf("{\"file\": \"%s\", \"ours_ok\": %s, ", path, oursOk ? "true" : "false");
        printList("ours_us", ours);
        std::printf(", \"lavf_available\": %s, \"lavf_ok\": %s, ",
#ifdef QB_HAVE_LIBAVFORMAT
                    "true",
#else
                    "false",
#endif
                    lr.ok ? "true" : "false");
        printList("lavf_us", lavf);
        std::printf(", \"lavf_codec\": \"%s\", \"lavf_rate\": %d, \"lavf_channels\": %d, "
                    "\"lavf_bitrate\": %lld, \"ours_median_us\": %.3f, \"lavf_median_us\": %.3f}\n",
                    lr.codec.c_str(), lr.sampleRate, lr.channels, lr.bitRate, median(ours),
                    median(lavf));
        std::fflush(stdout);
    }
    return 0;
}
