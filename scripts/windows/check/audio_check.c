/* SPDX-License-Identifier: MIT */
/* Encodes with libtwolame, writes and reads back a FLAC file with libsndfile, and resamples with
 * libsoxr; prints one line per library and exits 0 when all three work. */
#include <math.h>
#include <sndfile.h>
#include <soxr.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <twolame.h>

enum { kFrames = 10, kFrameSamples = 1152, kRate = 48000 };

/* The FNV-1a hash of the stream that libtwolame 0.4.0 makes on Linux (Debian 12, x86-64) from
 * the float input below: Windows must give the same bytes. The input is made with integer
 * arithmetic and exact conversions, so it is the same everywhere. */
#define LINUX_FLOAT_STREAM_HASH 0x33DEAF4B205FFA1CULL

static uint64_t fnv1a(const unsigned char* data, int size)
{
    uint64_t hash = 14695981039346656037ULL;
    for (int i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ULL;
    return hash;
}

static int check_twolame(void)
{
    static float pcm[2 * kFrames * kFrameSamples];
    static unsigned char out[kFrames * 2000 + 8192];
    /* A triangle wave on the left, noise from a linear congruential generator on the right; both
     * reach negative values, where rounding to an integer sample differs between methods. */
    uint32_t seed = 12345;
    for (int i = 0; i < kFrames * kFrameSamples; ++i) {
        int phase = i % 200;
        pcm[2 * i] = (float)((phase < 100 ? phase : 200 - phase) * 300 - 15000) / 32768.0f;
        seed = seed * 1664525u + 1013904223u;
        pcm[2 * i + 1] = (float)((int32_t)(seed >> 8) - (1 << 23)) / (float)(1 << 26);
    }
    twolame_options* opts = twolame_init();
    if (!opts)
        return 1;
    twolame_set_num_channels(opts, 2);
    twolame_set_in_samplerate(opts, kRate);
    twolame_set_out_samplerate(opts, kRate);
    twolame_set_bitrate(opts, 192);
    if (twolame_init_params(opts) != 0)
        return 1;
    int bytes = twolame_encode_buffer_float32_interleaved(opts, pcm, kFrames * kFrameSamples, out,
                                                          (int)sizeof out);
    if (bytes < 0)
        return 1;
    int tail = twolame_encode_flush(opts, out + bytes, (int)sizeof out - bytes);
    twolame_close(&opts);
    if (tail > 0)
        bytes += tail;
    /* 192 kbit/s at 48 kHz: 576 bytes a frame; the first header starts with the 0xFFF sync. */
    int frames = bytes / 576;
    uint64_t hash = fnv1a(out, bytes);
    printf("twolame %s: %d frames, header %02X%02X, stream hash %016llX%s\n", get_twolame_version(),
           frames, out[0], out[1], (unsigned long long)hash,
           hash == LINUX_FLOAT_STREAM_HASH ? " (as on Linux)" : " (NOT as on Linux)");
    return frames == kFrames && out[0] == 0xFF && (out[1] & 0xF0) == 0xF0 &&
                   hash == LINUX_FLOAT_STREAM_HASH
               ? 0
               : 1;
}

static int check_sndfile(const char* name)
{
    enum { kSamples = 4800 };
    static short written[kSamples], read_back[kSamples];
    for (int i = 0; i < kSamples; ++i)
        written[i] = (short)(8000.0 * sin(i * 0.05));
    SF_INFO info = {
        .samplerate = kRate, .channels = 1, .format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16};
    SNDFILE* file = sf_open(name, SFM_WRITE, &info);
    if (!file) {
        printf("sndfile: cannot write FLAC: %s\n", sf_strerror(NULL));
        return 1;
    }
    sf_write_short(file, written, kSamples);
    sf_close(file);
    memset(&info, 0, sizeof info);
    file = sf_open(name, SFM_READ, &info);
    if (!file)
        return 1;
    sf_count_t got = sf_read_short(file, read_back, kSamples);
    sf_close(file);
    remove(name);
    SF_INFO vorbis = {
        .samplerate = kRate, .channels = 2, .format = SF_FORMAT_OGG | SF_FORMAT_VORBIS};
    SF_INFO opus = {.samplerate = kRate, .channels = 2, .format = SF_FORMAT_OGG | SF_FORMAT_OPUS};
    int same = got == kSamples && memcmp(written, read_back, sizeof written) == 0;
    printf("%s: FLAC read back %s, Ogg Vorbis %s, Opus %s\n", sf_version_string(),
           same ? "exactly" : "WRONG", sf_format_check(&vorbis) ? "yes" : "no",
           sf_format_check(&opus) ? "yes" : "no");
    return same && sf_format_check(&vorbis) && sf_format_check(&opus) ? 0 : 1;
}

static int check_soxr(void)
{
    enum { kIn = 4800, kOut = 4410 };
    static float in[kIn], out[kOut + 100];
    for (int i = 0; i < kIn; ++i)
        in[i] = (float)sin(i * 0.05);
    size_t done = 0;
    soxr_error_t error =
        soxr_oneshot(kRate, 44100, 1, in, kIn, NULL, out, kOut + 100, &done, NULL, NULL, NULL);
    printf("soxr %s: %u samples%s%s\n", soxr_version(), (unsigned)done, error ? ", " : "",
           error ? error : "");
    return !error && done == kOut ? 0 : 1;
}

int main(void)
{
    int failures = check_twolame() + check_sndfile("qb-windows-check.flac") + check_soxr();
    return failures ? EXIT_FAILURE : EXIT_SUCCESS;
}
