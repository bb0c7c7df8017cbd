// SPDX-License-Identifier: MIT
#include "encode_stream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "mpa_frame.h"
#include "output_file.h"
#include "pcm_input.h"
#include "progress_line.h"

namespace {

constexpr int64_t kBlockFrames = 8 * 1152;
// One job hands blocks of this many frames between its reader, encoder and writer threads:
// larger blocks, fewer hand-overs (each wakes a thread).
constexpr int64_t kPipelineBlockFrames = 32 * 1152;
// Frames a chunk's encoder runs before the chunk starts. The filterbank looks 512 samples back
// and the psychoacoustic models a block or two; eight frames is several times either.
constexpr int64_t kMinPrimeFrames = 8;
constexpr int64_t kTailFrames = 2;
// A chunk is about this long unless the input is short for the number of jobs.
constexpr double kChunkSeconds = 20.0;
constexpr double kMinChunkSeconds = 4.0;

// Bytes of the frame whose header starts at p (size bytes available), 0 when it is not a frame
// header of this encoder's stream: a header that the stream-information library would decode,
// of the encoder's layer.
int64_t frameLength(const MPAEncoderInfo& info, const uint8_t* p, std::size_t size)
{
    if (size < 4 || !qb::mpa::looksLikeSync(p))
        return 0;
    const uint32_t header = qb::mpa::loadBe32(p);
    if (qb::mpa::layerFromCode(qb::mpa::layerCodeOf(header)) != info.layer)
        return 0;
    return qb::mpa::frameBytesOf(header);
}

// Encoder output of one chunk, split at frame boundaries.
struct FrameList
{
    std::vector<uint8_t> bytes;
    std::vector<std::size_t> starts;
    bool bad = false;
    void add(const uint8_t* data, std::size_t size, const MPAEncoderInfo& info)
    {
        const std::size_t base = bytes.size();
        bytes.insert(bytes.end(), data, data + size);
        // Frames never straddle two calls: each call writes whole frames.
        std::size_t at = base;
        while (at < bytes.size()) {
            const int64_t len = frameLength(info, bytes.data() + at, bytes.size() - at);
            if (len <= 0 || at + static_cast<std::size_t>(len) > bytes.size()) {
                bad = true;
                return;
            }
            starts.push_back(at);
            at += static_cast<std::size_t>(len);
        }
    }
};

// Room for the frames of one block, or of the flush.
std::size_t outputRoom(const EncoderLibrary& lib, MPAEncoder* encoder,
                       int64_t frames = kBlockFrames)
{
    return static_cast<std::size_t>(
        std::max(lib.maxOutput(encoder, frames), lib.maxOutput(encoder, 0)));
}

} // namespace

namespace {

// Buffers handed from one thread to another: at most capacity wait; close() ends the waits.
template <class T> class Handover
{
public:
    explicit Handover(std::size_t capacity) : capacity_(capacity) {}
    // False when closed: the item stays with the caller.
    bool push(T& item)
    {
        std::unique_lock<std::mutex> lock(m_);
        changed_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
        if (closed_)
            return false;
        items_.push_back(std::move(item));
        changed_.notify_all();
        return true;
    }
    // False when closed and empty.
    bool pop(T& item)
    {
        std::unique_lock<std::mutex> lock(m_);
        changed_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty())
            return false;
        item = std::move(items_.front());
        items_.pop_front();
        changed_.notify_all();
        return true;
    }
    void close()
    {
        std::lock_guard<std::mutex> lock(m_);
        closed_ = true;
        changed_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable changed_;
    std::deque<T> items_;
    std::size_t capacity_;
    bool closed_ = false;
};

// Frames of the input in the type it gives them (PcmInput::shorts()): only that vector is sized.
struct PcmBlock
{
    std::vector<float> f32;
    std::vector<int16_t> s16;
    int64_t frames = 0; // 0: the end of the input, -1: a read error

    void size(const PcmInput& input, int64_t count, int channels)
    {
        const auto values = static_cast<std::size_t>(count * channels);
        if (input.shorts())
            s16.resize(values);
        else
            f32.resize(values);
    }
    int64_t read(PcmInput& input, int64_t count)
    {
        return input.shorts() ? input.read(s16.data(), count) : input.read(f32.data(), count);
    }
    int32_t feed(const EncoderLibrary& lib, MPAEncoder* encoder, int64_t count, uint8_t* out,
                 std::size_t room) const
    {
        const bool shorts = !s16.empty();
        return lib.feed(encoder, shorts ? static_cast<const void*>(s16.data()) : f32.data(),
                        shorts ? MPA_PCM_S16 : MPA_PCM_F32, static_cast<int32_t>(count), out,
                        static_cast<int32_t>(room));
    }
};

// Encoder output of one block: bytes holds the room for a block, size what was written.
struct OutBlock
{
    std::vector<uint8_t> bytes;
    std::size_t size = 0;
};

constexpr std::size_t kPipelineDepth = 4; // blocks in flight each way

} // namespace

// Reading (with resampling) and writing run on threads of their own, so that the encoder's
// thread only encodes; blocks go round between the threads and are never reallocated.
bool encodeSingle(const EncodeJob& job, MPAEncoder* encoder, PcmInput& input, OutputFile& output,
                  ProgressLine& progress, std::string& error)
{
    const EncoderLibrary& lib = *job.library;
    const std::size_t room = outputRoom(lib, encoder, kPipelineBlockFrames);
    Handover<PcmBlock> filled(kPipelineDepth), emptied(kPipelineDepth + 1);
    Handover<OutBlock> toWrite(kPipelineDepth), written(kPipelineDepth + 1);
    for (std::size_t i = 0; i < kPipelineDepth; ++i) {
        PcmBlock b;
        b.size(input, kPipelineBlockFrames, job.info.channels);
        emptied.push(b);
        OutBlock out;
        out.bytes.resize(room);
        written.push(out);
    }
    std::string readError, writeError;
    std::atomic<bool> writeFailed{false};
    std::thread reader([&] {
        PcmBlock b;
        while (emptied.pop(b)) {
            b.frames = b.read(input, kPipelineBlockFrames);
            if (b.frames < 0)
                readError = input.error();
            const bool last = b.frames <= 0;
            if (!filled.push(b) || last)
                break;
        }
        filled.close();
    });
    std::thread writer([&] {
        OutBlock out;
        while (toWrite.pop(out)) {
            if (!writeFailed && !output.write(out.bytes.data(), out.size, writeError))
                writeFailed = true;
            written.push(out);
        }
    });
    auto finish = [&](bool ok) {
        emptied.close();
        filled.close();
        toWrite.close();
        reader.join();
        writer.join();
        written.close();
        if (ok && writeFailed) {
            error = writeError;
            return false;
        }
        return ok;
    };

    int64_t done = 0;
    PcmBlock b;
    OutBlock out;
    for (;;) {
        if (!filled.pop(b) || b.frames < 0) {
            error = b.frames < 0 ? readError : "input: the reader stopped";
            return finish(false);
        }
        if (b.frames == 0 || writeFailed)
            break;
        if (!written.pop(out))
            return finish(false);
        const int32_t n = b.feed(lib, encoder, b.frames, out.bytes.data(), room);
        if (n < 0) {
            error = std::string("encoder: ") + encoderErrorText(n);
            return finish(false);
        }
        out.size = static_cast<std::size_t>(n);
        done += b.frames;
        if (!toWrite.push(out) || !emptied.push(b))
            return finish(false);
        progress.update(done);
    }
    if (writeFailed)
        return finish(true); // which answers the write's error
    if (!written.pop(out))
        return finish(false);
    const int32_t n = lib.flush(encoder, out.bytes.data(), static_cast<int32_t>(room));
    if (n < 0) {
        error = std::string("encoder: ") + encoderErrorText(n);
        return finish(false);
    }
    out.size = static_cast<std::size_t>(n);
    toWrite.push(out);
    return finish(true);
}

int64_t paddingPeriod(const MPAEncoderInfo& info)
{
    // Slots of a frame: frame_samples / 8 * bitrate / rate bytes (Layer I: slots of four
    // bytes). The fraction's denominator is the period of the padding pattern.
    const int64_t slotBytes = info.layer == 1 ? 4 : 1;
    const int64_t num = int64_t(info.frame_samples) * info.bitrate_kbps * 125 / slotBytes;
    const int64_t rate = info.sample_rate;
    return rate / std::gcd(num, rate);
}

ChunkPlan planChunks(const MPAEncoderInfo& info, int64_t totalFrames, int jobs)
{
    ChunkPlan plan;
    if (jobs < 2 || totalFrames <= 0 || info.frame_samples <= 0)
        return plan;
    const int64_t period = paddingPeriod(info);
    const double frameSeconds = double(info.frame_samples) / info.sample_rate;
    const int64_t mpegFrames = (totalFrames + info.frame_samples - 1) / info.frame_samples;
    auto roundUp = [period](int64_t n) { return (n + period - 1) / period * period; };
    // Two chunks a job at least, so that the last chunks do not leave threads idle.
    int64_t chunk = static_cast<int64_t>(kChunkSeconds / frameSeconds);
    chunk = std::min(chunk, mpegFrames / (2 * jobs));
    chunk = roundUp(std::max(chunk, static_cast<int64_t>(kMinChunkSeconds / frameSeconds)));
    plan.chunkFrames = chunk;
    plan.primeFrames = roundUp(kMinPrimeFrames);
    plan.tailFrames = kTailFrames;
    plan.chunks = (mpegFrames + chunk - 1) / chunk;
    if (plan.chunks < 2)
        plan.chunks = 0;
    return plan;
}

namespace {

struct ChunkResult
{
    bool ok = false;
    bool atEnd = false; // the input ended inside this chunk
    std::vector<uint8_t> bytes;
    int64_t sampleFrames = 0;
    std::string error;
};

// Encodes chunk index of plan: the encoder starts primeFrames before the chunk and runs
// tailFrames past it; only the chunk's own frames are kept.
ChunkResult encodeChunk(const EncodeJob& job, const ChunkPlan& plan, int64_t index, PcmInput& input)
{
    ChunkResult r;
    const EncoderLibrary& lib = *job.library;
    const MPAEncoderInfo& info = job.info;
    const int64_t fs = info.frame_samples;
    const bool last = index == plan.chunks - 1;
    const int64_t firstFrame = index * plan.chunkFrames;
    const int64_t primeStart = std::max<int64_t>(0, firstFrame - plan.primeFrames);
    const int64_t drop = firstFrame - primeStart;
    const int64_t endFrame = firstFrame + plan.chunkFrames + plan.tailFrames;

    int32_t rc = 0;
    const EncoderPtr owned = openEncoder(lib, nullptr, &job.settings, rc);
    MPAEncoder* encoder = owned.get();
    if (rc != 0 || !encoder) {
        r.error = std::string("encoder: ") + encoderErrorText(rc);
        return r;
    }
    if (!input.start(info.channels, info.sample_rate, primeStart * fs, r.error))
        return r;
    PcmBlock pcm;
    pcm.size(input, kBlockFrames, info.channels);
    std::vector<uint8_t> out(outputRoom(lib, encoder));
    FrameList frames;
    int64_t want = last ? INT64_MAX : (endFrame - primeStart) * fs;
    int64_t fed = 0;
    bool ended = false;
    while (fed < want) {
        const int64_t got = pcm.read(input, std::min(kBlockFrames, want - fed));
        if (got < 0) {
            r.error = input.error();
            return r;
        }
        if (got == 0) {
            ended = true;
            break;
        }
        rc = pcm.feed(lib, encoder, got, out.data(), out.size());
        if (rc < 0)
            break;
        frames.add(out.data(), static_cast<std::size_t>(rc), info);
        fed += got;
    }
    // The end of the input: pad the last frame as a single run does.
    const bool hitEnd = ended && fed < (firstFrame + plan.chunkFrames - primeStart) * fs;
    if (rc >= 0 && (last || hitEnd)) {
        rc = lib.flush(encoder, out.data(), static_cast<int32_t>(out.size()));
        if (rc >= 0)
            frames.add(out.data(), static_cast<std::size_t>(rc), info);
    }
    if (rc < 0) {
        r.error = std::string("encoder: ") + encoderErrorText(rc);
        return r;
    }
    if (frames.bad) {
        r.error = "encoder: output that does not split into frames";
        return r;
    }
    const int64_t count = static_cast<int64_t>(frames.starts.size());
    const int64_t keepFrom = std::min(drop, count);
    const int64_t keepTo = (last || hitEnd) ? count : std::min(count, drop + plan.chunkFrames);
    if (keepFrom < keepTo) {
        const std::size_t a = frames.starts[static_cast<std::size_t>(keepFrom)];
        const std::size_t b =
            keepTo < count ? frames.starts[static_cast<std::size_t>(keepTo)] : frames.bytes.size();
        r.bytes.assign(frames.bytes.begin() + static_cast<std::ptrdiff_t>(a),
                       frames.bytes.begin() + static_cast<std::ptrdiff_t>(b));
    }
    r.atEnd = last || hitEnd;
    r.sampleFrames = std::max<int64_t>(0, fed - drop * fs);
    if (!r.atEnd)
        r.sampleFrames = std::min(r.sampleFrames, plan.chunkFrames * fs);
    r.ok = true;
    return r;
}

} // namespace

bool encodeParallel(const EncodeJob& job, const ChunkPlan& plan, int jobs, OutputFile& output,
                    ProgressLine& progress, std::string& error)
{
    const int64_t window = jobs + 2;
    std::mutex m;
    std::condition_variable changed;
    std::map<int64_t, ChunkResult> ready;
    int64_t next = 0;    // next chunk to hand out
    int64_t written = 0; // chunks written
    bool stop = false;

    auto worker = [&]() {
        PcmInput input;
        std::string openError;
        const bool opened = input.open(job.inputPath, openError);
        for (;;) {
            int64_t index;
            {
                std::unique_lock<std::mutex> lock(m);
                changed.wait(
                    lock, [&] { return stop || next >= plan.chunks || next < written + window; });
                if (stop || next >= plan.chunks)
                    return;
                index = next++;
            }
            ChunkResult r;
            if (opened)
                r = encodeChunk(job, plan, index, input);
            else
                r.error = openError;
            {
                std::lock_guard<std::mutex> lock(m);
                ready[index] = std::move(r);
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(jobs));
    for (int i = 0; i < jobs; ++i)
        threads.emplace_back(worker);

    bool ok = true;
    int64_t done = 0;
    while (written < plan.chunks) {
        ChunkResult r;
        {
            std::unique_lock<std::mutex> lock(m);
            changed.wait(lock, [&] { return ready.count(written) != 0; });
            r = std::move(ready[written]);
            ready.erase(written);
        }
        if (!r.ok) {
            error = r.error;
            ok = false;
            break;
        }
        if (!output.write(r.bytes.data(), r.bytes.size(), error)) {
            ok = false;
            break;
        }
        done += r.sampleFrames;
        progress.update(done);
        {
            std::lock_guard<std::mutex> lock(m);
            ++written;
            if (r.atEnd) {
                // The input ended earlier than its length said: later chunks hold nothing.
                written = plan.chunks;
                stop = true;
            }
        }
        changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m);
        stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads)
        t.join();
    return ok;
}
