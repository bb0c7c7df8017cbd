// SPDX-License-Identifier: MIT
#include "pcm_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <sndfile.h>
#include <soxr.h>

#include "sound_file.h"
#include "std_streams.h"

namespace {

constexpr int64_t kBlockFrames = 4096;
// Input frames read before a resampled restart point, so that the resampler's filter has its
// history when the first kept output frame comes out.
constexpr int64_t kResampleLead = 4096;

} // namespace

PcmInput::~PcmInput()
{
    closeResampler();
    if (file_)
        sf_close(file_);
}

bool PcmInput::open(const std::string& path, std::string& error)
{
    SF_INFO info{};
    if (path == "-") {
        qb::platform::useBinaryMode(stdin);
        file_ = sf_open_fd(fileno(stdin), SFM_READ, &info, 0);
    } else {
        // Opened by its UTF-8 name, so that every system reads the name the same way.
        int systemError = 0;
        file_ = openSoundFile(path, &info, &systemError);
        if (!file_ && systemError != 0) {
            error = "cannot read " + path + ": " + std::strerror(systemError);
            return false;
        }
    }
    if (!file_) {
        error = "cannot read " + (path == "-" ? std::string("standard input") : path) + ": " +
                sf_strerror(nullptr);
        return false;
    }
    channels_ = info.channels;
    rate_ = info.samplerate;
    format_ = info.format;
    seekable_ = info.seekable != 0 && path != "-";
    // A stream on a pipe reports a huge or zero length; only a seekable file's length holds.
    frames_ = seekable_ ? info.frames : -1;
    if (channels_ < 1 || rate_ < 1) {
        error = "cannot read " + path + ": no audio channels or no sample rate";
        return false;
    }
    return true;
}

void PcmInput::closeResampler()
{
    if (soxr_)
        soxr_delete(soxr_);
    soxr_ = nullptr;
}

bool PcmInput::start(int outChannels, int outRate, int64_t start, std::string& error)
{
    outChannels_ = outChannels;
    outRate_ = outRate;
    // 16-bit PCM taken as it is, or spread from mono; folding and resampling work on floats.
    shorts_ = (format_ & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 && !resampling() &&
              (channels_ == outChannels_ || channels_ == 1);
    closeResampler();
    pending_.clear();
    pendingAt_ = 0;
    inputDone_ = false;
    drained_ = false;
    discard_ = 0;
    int64_t inputStart = start;
    if (resampling()) {
        // Restart at an input frame whose time is a whole output frame: a multiple of
        // rate/gcd input frames is a multiple of outRate/gcd output frames, so the resampler
        // starts in the same phase as a run from the beginning.
        const int64_t g = std::gcd<int64_t>(rate_, outRate_);
        const int64_t inStep = rate_ / g;
        const int64_t outStep = outRate_ / g;
        const int64_t want = start * rate_ / outRate_ - kResampleLead;
        const int64_t k = want > 0 ? want / inStep : 0;
        inputStart = k * inStep;
        discard_ = start - k * outStep;
        soxr_error_t e = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        soxr_ = soxr_create(rate_, outRate_, outChannels_, &e, &io, &q, nullptr);
        if (!soxr_) {
            error = std::string("cannot start the resampler: ") + (e ? e : "unknown error");
            return false;
        }
    }
    if (inputStart != 0) {
        if (!seekable_ || sf_seek(file_, inputStart, SEEK_SET) < 0) {
            error = "cannot seek in the input";
            return false;
        }
    } else if (seekable_ && sf_seek(file_, 0, SEEK_SET) < 0) {
        error = "cannot seek in the input";
        return false;
    }
    return true;
}

int64_t PcmInput::outputFrames() const
{
    if (frames_ < 0)
        return -1;
    return resampling() ? (frames_ * outRate_ + rate_ / 2) / rate_ : frames_;
}

bool PcmInput::readFailed(int64_t got)
{
    if (got < 0 || (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR)) {
        error_ = std::string("read error: ") + sf_strerror(file_);
        return true;
    }
    return false;
}

// Reads up to count input frames, folded to the output's channels, into mixed.
int64_t PcmInput::readInput(float* mixed, int64_t count)
{
    if (channels_ == outChannels_) {
        const sf_count_t got = sf_readf_float(file_, mixed, count);
        return readFailed(got) ? -1 : got;
    }
    raw_.resize(static_cast<std::size_t>(count * channels_));
    const sf_count_t got = sf_readf_float(file_, raw_.data(), count);
    if (readFailed(got))
        return -1;
    const float* in = raw_.data();
    if (outChannels_ == 1) {
        for (sf_count_t i = 0; i < got; ++i) {
            float sum = 0;
            for (int c = 0; c < channels_; ++c)
                sum += in[i * channels_ + c];
            mixed[i] = sum / static_cast<float>(channels_);
        }
    } else { // mono spread to two channels
        for (sf_count_t i = 0; i < got; ++i)
            mixed[2 * i] = mixed[2 * i + 1] = in[i];
    }
    return got;
}

int64_t PcmInput::read(int16_t* out, int64_t count)
{
    if (!shorts_) {
        error_ = "read error: this input gives floats";
        return -1;
    }
    if (channels_ == outChannels_) {
        const sf_count_t got = sf_readf_short(file_, out, count);
        return readFailed(got) ? -1 : got;
    }
    raw16_.resize(static_cast<std::size_t>(count));
    const sf_count_t got = sf_readf_short(file_, raw16_.data(), count);
    if (readFailed(got))
        return -1;
    for (sf_count_t i = 0; i < got; ++i)
        out[2 * i] = out[2 * i + 1] = raw16_[static_cast<std::size_t>(i)];
    return got;
}

int64_t PcmInput::read(float* out, int64_t count)
{
    if (!resampling())
        return readInput(out, count);
    int64_t done = 0;
    while (done < count && !drained_) {
        if (!inputDone_ && pendingAt_ * outChannels_ >= pending_.size()) {
            pending_.resize(static_cast<std::size_t>(kBlockFrames * outChannels_));
            const int64_t got = readInput(pending_.data(), kBlockFrames);
            if (got < 0)
                return -1;
            pending_.resize(static_cast<std::size_t>(got * outChannels_));
            pendingAt_ = 0;
            if (got == 0)
                inputDone_ = true;
        }
        const std::size_t have = pending_.size() / outChannels_ - pendingAt_;
        std::size_t used = 0, made = 0;
        float* dest = out + done * outChannels_;
        soxr_error_t e;
        if (have > 0)
            e = soxr_process(soxr_, pending_.data() + pendingAt_ * outChannels_, have, &used, dest,
                             count - done, &made);
        else
            e = soxr_process(soxr_, nullptr, 0, nullptr, dest, count - done, &made);
        if (e) {
            error_ = std::string("resampler error: ") + e;
            return -1;
        }
        pendingAt_ += used;
        if (have == 0 && inputDone_ && made == 0)
            drained_ = true;
        // Output before the restart point is the resampler's run-in: drop it.
        int64_t keep = static_cast<int64_t>(made);
        if (discard_ > 0) {
            const int64_t drop = std::min(discard_, keep);
            std::copy(dest + drop * outChannels_, dest + keep * outChannels_, dest);
            keep -= drop;
            discard_ -= drop;
        }
        done += keep;
    }
    return done;
}
