// SPDX-License-Identifier: MIT
// The input of an encode: any file libsndfile reads (WAV, AIFF, FLAC, ...) or standard input,
// given as interleaved frames at the encoder's rate and channel count. Stereo is folded
// to mono by averaging, mono is spread to both channels, and the rate is changed with libsoxr
// when it differs. It reads in blocks, so memory does not grow with the input. Frames come as
// floats, or as the file's own 16-bit samples where the file holds 16-bit PCM that needs no
// resampling or folding (the same values: a 16-bit sample s read as a float is s / 32768).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;
struct soxr;

class PcmInput
{
public:
    PcmInput() = default;
    PcmInput(const PcmInput&) = delete;
    PcmInput& operator=(const PcmInput&) = delete;
    ~PcmInput();

    // Opens path ("-": standard input); false with error set when libsndfile cannot read it.
    bool open(const std::string& path, std::string& error);
    int channels() const { return channels_; }
    int rate() const { return rate_; }
    // Frames at the input's rate; -1 when unknown (a stream on standard input).
    int64_t frames() const { return frames_; }
    bool seekable() const { return seekable_; }

    // Starts reading at output frame start (0 unless seekable) with outChannels (1 or 2) at
    // outRate. May be called again to restart somewhere else.
    bool start(int outChannels, int outRate, int64_t start, std::string& error);
    bool resampling() const { return outRate_ != rate_; }
    // Whether frames come as 16-bit samples (read(int16_t*, ...)) since the last start; else
    // as floats (read(float*, ...)).
    bool shorts() const { return shorts_; }
    // Output frames of the whole input (estimate within a frame when resampling); -1 unknown.
    int64_t outputFrames() const;
    // Reads up to count output frames into out (count * outChannels values) in the type that
    // shorts() says; the number read, 0 at the end, -1 on a read error (error() says why).
    int64_t read(float* out, int64_t count);
    int64_t read(int16_t* out, int64_t count);
    const std::string& error() const { return error_; }

private:
    int64_t readInput(float* mixed, int64_t count);
    bool readFailed(int64_t got);
    void closeResampler();

    sf_private_tag* file_ = nullptr;
    int channels_ = 0;
    int rate_ = 0;
    int format_ = 0; // libsndfile's format word
    int64_t frames_ = -1;
    bool seekable_ = false;
    int outChannels_ = 0;
    int outRate_ = 0;
    bool shorts_ = false;
    soxr* soxr_ = nullptr;
    std::vector<float> raw_;     // input frames as read, when folded or spread
    std::vector<int16_t> raw16_; // the same of 16-bit samples
    std::vector<float> pending_; // folded input frames not yet taken by the resampler
    std::size_t pendingAt_ = 0;  // frames of pending_ already taken
    int64_t discard_ = 0;        // output frames still to drop before start
    bool inputDone_ = false;
    bool drained_ = false;
    std::string error_;
};
