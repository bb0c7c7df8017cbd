// SPDX-License-Identifier: MIT
// encode [--settings FILE|--like MEDIA] [--jobs N] [--quiet] IN OUT, and IN... -o DIR: encodes
// audio files into elementary MPEG audio streams with the encoder library, after its settings
// check. A batch encodes its files side by side, one job each, and splits a file into chunks
// only when there are fewer files than jobs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "check_messages.h"
#include "commands.h"
#include "encode_stream.h"
#include "encoder_library.h"
#include "file_read.h"
#include "file_save.h"
#include "load_cause.h"
#include "messages.h"
#include "mpa_bitrates.h"
#include "output_file.h"
#include "pcm_input.h"
#include "progress_line.h"
#include "qb_result.h"
#include "settings_fields.h"
#include "std_streams.h"
#include "stderr_lock.h"

namespace {

// Whether out names the file that in reads ("-": standard input).
bool sameAsInput(const std::string& in, const std::string& out)
{
    qb::files::FileFacts output;
    if (qb::files::fileFacts(out.c_str(), &output) != qb::kResultOk)
        return false;
    qb::files::FileFacts input;
    if ((in == "-" ? qb::files::standardInputFacts(&input)
                   : qb::files::fileFacts(in.c_str(), &input)) != qb::kResultOk)
        return false;
    return input.device == output.device && input.inode == output.inode;
}

// What every file of one encode shares.
struct EncodeContext
{
    const Module* module = nullptr;
    EncoderLibrary library;
    MPASettings given{}; // from --settings or --like
    bool haveSettings = false;
    bool quiet = false;
    bool batch = false;
    std::mutex mutex;
    std::vector<MPASettings> checked; // settings whose check messages were printed
    std::set<std::string> notes;      // notes of a batch already printed
};

// Whether the check's messages for these settings are still to be printed (once per settings).
bool firstCheckOf(EncodeContext& ctx, const MPASettings& s)
{
    std::lock_guard<std::mutex> lock(ctx.mutex);
    for (const MPASettings& c : ctx.checked) {
        if (std::memcmp(&c, &s, sizeof s) == 0)
            return false;
    }
    ctx.checked.push_back(s);
    return true;
}

// A note of one file; a batch says each kind of note once.
void note(EncodeContext& ctx, Msg id, std::initializer_list<std::string> args,
          const std::string& kind)
{
    if (ctx.batch) {
        std::lock_guard<std::mutex> lock(ctx.mutex);
        if (!ctx.notes.insert(kind).second)
            return;
    }
    report(id, args);
}

// Why an input gave no audio: the file system's cause, the stream-information library's for an
// MPEG stream, or libsndfile's word.
std::string inputCause(const EncodeContext& ctx, const std::string& path, const std::string& sf)
{
    if (path != "-") {
        std::string cause = fileSystemCause(path);
        if (!cause.empty())
            return cause;
        const std::string ext = path.size() > 4 ? path.substr(path.size() - 4) : "";
        if (hasMediaExtension(path) || ext == ".mp1" || ext == ".mp3") {
            cause = streamCause(*ctx.module, path);
            if (!cause.empty())
                return cause;
        }
    }
    return text(Msg::CauseNotAudio, {sf});
}

struct FileResult
{
    bool ok = false;
    std::string error;       // the cause, one line, without the file's name
    int64_t audioFrames = 0; // output sample frames encoded
    int rate = 0;
};

// Encodes in into out with jobs threads.
FileResult encodeFile(EncodeContext& ctx, const std::string& in, const std::string& outPath,
                      bool outIsDir, int jobs, bool showProgress)
{
    FileResult r;
    if (in != "-") {
        r.error = fileSystemCause(in);
        if (!r.error.empty())
            return r;
    }
    PcmInput input;
    bool opened;
    std::string error;
    {
        // The audio decoders behind libsndfile print debug lines of their own on a bad file.
        StderrSilenced silenced;
        opened = input.open(in, error);
    }
    if (!opened) {
        const std::size_t colon = error.rfind(": ");
        r.error = inputCause(ctx, in, colon == std::string::npos ? error : error.substr(colon + 2));
        return r;
    }
    if (input.frames() == 0) {
        r.error = text(Msg::CauseNoAudio);
        return r;
    }
    if (input.channels() > 2) {
        r.error = text(Msg::CauseChannels, {std::to_string(input.channels())});
        return r;
    }
    MPASettings settings = ctx.given;
    if (!ctx.haveSettings) {
        // No settings given: the MPEG-1 preset's defaults at the input's rate, or at 48 kHz
        // when the input's rate is not an MPEG-1 rate.
        std::memset(&settings, 0, sizeof settings);
        settings.audio_type = MPA_PRESET_MPEG1;
        settings.audio_frequency = qb::mpa::isMpeg1Frequency(input.rate()) ? input.rate() : 48000;
        ctx.library.defaults(&settings, MPA_PRESET_MPEG1);
    }

    // The check runs here, with its messages on stderr once for each set of settings; a refusal
    // ends the encode before any output exists.
    int32_t rc = 0;
    const EncoderPtr encoder = openEncoder(
        ctx.library, firstCheckOf(ctx, settings) ? stderrResource : nullptr, &settings, rc);
    if (rc == MPA_ENC_ERR_SETTINGS) {
        r.error = text(Msg::CheckRefusedEncode);
        return r;
    }
    if (rc != 0 || !encoder) {
        r.error = text(Msg::EncoderOpenFailed, {encoderErrorText(rc)});
        return r;
    }
    EncodeJob job;
    job.library = &ctx.library;
    job.settings = settings;
    job.inputPath = in;
    ctx.library.getInfo(encoder.get(), &job.info);
    if (!input.start(job.info.channels, job.info.sample_rate, 0, r.error))
        return r;
    if (input.resampling())
        note(ctx, Msg::NoteResampling,
             {in, std::to_string(input.rate()), std::to_string(job.info.sample_rate)},
             "resampling " + std::to_string(input.rate()));
    if (input.channels() != job.info.channels) {
        if (job.info.channels == 1)
            note(ctx, Msg::NoteFolding, {in}, "folding");
        else
            note(ctx, Msg::NoteSpreading, {in}, "spreading");
    }

    std::string out = outPath;
    if (outIsDir) {
        std::string name = in.substr(qb::files::fileNameStart(in.c_str()));
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0)
            name.resize(dot);
        out = outPath + "/" + name + (job.info.layer == 1 ? ".mp1" : ".mp2");
        if (sameAsInput(in, out)) {
            r.error = text(Msg::OutputOverwritesInput);
            return r;
        }
    }
    OutputFile output;
    if (!output.open(out, r.error))
        return r;
    const int64_t total = input.outputFrames();
    ProgressLine progress(showProgress, total, job.info.sample_rate);
    const ChunkPlan plan = input.seekable() ? planChunks(job.info, total, jobs) : ChunkPlan{};
    bool ok;
    if (plan.chunks >= 2)
        ok = encodeParallel(job, plan, std::min<int64_t>(jobs, plan.chunks), output, progress,
                            r.error);
    else
        ok = encodeSingle(job, encoder.get(), input, output, progress, r.error);
    progress.finish();
    if (ok && output.bytesWritten() == 0) {
        r.error = text(Msg::CauseNoAudio);
        ok = false;
    }
    if (!ok || !output.commit(r.error)) {
        output.abandon();
        if (out != "-")
            r.error = text(Msg::NoOutputLeft, {r.error});
        return r;
    }
    r.ok = true;
    r.audioFrames = total > 0 ? total : 0;
    r.rate = job.info.sample_rate;
    return r;
}

// The batch: files side by side over the jobs, one progress line, a summary.
int encodeBatch(EncodeContext& ctx, const std::vector<std::string>& inputs, const std::string& dir,
                int jobs)
{
    // Two inputs of one name would write one output.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        auto stem = [](const std::string& p) {
            std::string n = p.substr(qb::files::fileNameStart(p.c_str()));
            const std::size_t dot = n.rfind('.');
            return dot != std::string::npos && dot > 0 ? n.substr(0, dot) : n;
        };
        for (std::size_t j = 0; j < i; ++j) {
            if (stem(inputs[i]) == stem(inputs[j])) {
                report(Msg::BatchSameName, {inputs[j], inputs[i], dir + "/" + stem(inputs[i])});
                return 2;
            }
        }
    }
    const int32_t dirKind = qb::files::fileKind(dir.c_str());
    if (dirKind != qb::files::kFileFolder) {
        const bool there =
            dirKind != qb::files::kFileMissing && dirKind != qb::files::kFileUnreadable;
        report(Msg::FileCause, {dir, there ? text(Msg::CauseNotFolder) : text(Msg::CauseNoFolder)});
        return 1;
    }
    const int files = static_cast<int>(inputs.size());
    const int workers = std::max(1, std::min({files, jobs, OutputFile::kMaxOpen}));
    const int perFile = std::max(1, jobs / files);
    std::atomic<int> next{0};
    std::mutex m;
    std::condition_variable changed;
    int finished = 0, failed = 0;
    double audioSeconds = 0;
    auto worker = [&] {
        for (;;) {
            const int i = next++;
            if (i >= files)
                return;
            const FileResult r =
                encodeFile(ctx, inputs[static_cast<std::size_t>(i)], dir, true, perFile, false);
            if (!r.ok)
                report(Msg::FileCause, {inputs[static_cast<std::size_t>(i)], r.error});
            std::lock_guard<std::mutex> lock(m);
            ++finished;
            failed += r.ok ? 0 : 1;
            if (r.ok && r.rate > 0)
                audioSeconds += double(r.audioFrames) / r.rate;
            changed.notify_all();
        }
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(worker);
    const bool progress = !ctx.quiet && qb::platform::isTerminal(stderr);
    StatusLine status(stderr);
    {
        std::unique_lock<std::mutex> lock(m);
        while (finished < files) {
            changed.wait_for(lock, std::chrono::milliseconds(200));
            if (!progress)
                continue;
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            char speed[32];
            std::snprintf(speed, sizeof speed, "%.1f", elapsed > 0 ? audioSeconds / elapsed : 0);
            StderrLock out;
            status.show(
                text(Msg::BatchProgress, {std::to_string(finished), std::to_string(files), speed}) +
                " ");
        }
    }
    for (std::thread& t : threads)
        t.join();
    if (progress) {
        StderrLock out;
        status.clear();
    }
    const std::string done = std::to_string(files - failed);
    if (failed > 0)
        report(Msg::BatchFailed, {done, std::to_string(files), dir, std::to_string(failed)});
    else if (!ctx.quiet)
        report(Msg::BatchSummary, {done, std::to_string(files), dir});
    return failed > 0 ? 1 : 0;
}

} // namespace

int commandEncode(Module& module, const CommandLine& line)
{
    const std::string settingsPath = line.value("settings");
    const std::string likePath = line.value("like");
    const std::string dir = line.value("output-dir");
    const bool batch = line.has("output-dir");
    if (line.has("settings") && line.has("like")) {
        report(Msg::SettingsOrLike);
        return 2;
    }
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (line.has("jobs")) {
        int32_t n = 0;
        if (!parseInteger(line.value("jobs"), n) || n < 1 || n > 1024) {
            report(Msg::BadJobs, {line.value("jobs")});
            return 2;
        }
        jobs = n;
    }
    if (!batch && line.operands.size() != 2) {
        if (line.operands.size() > 2)
            report(Msg::BatchNeedsDir, {std::to_string(line.operands.size())});
        else
            report(Msg::TooFewOperands, {"encode", "IN OUT, or IN... -o DIR"});
        return 2;
    }
    // The same file under another spelling (./in.wav, an absolute path, sub/../in.wav, a link,
    // standard input redirected from it) is found by device and inode, before anything is
    // opened for writing.
    if (!batch && line.operands[1] != "-" &&
        (line.operands[0] == line.operands[1] || sameAsInput(line.operands[0], line.operands[1]))) {
        report(Msg::OutputOverwritesInput);
        return 2;
    }

    EncodeContext ctx;
    ctx.module = &module;
    ctx.quiet = line.has("quiet");
    ctx.batch = batch;
    dropInfoMessages(ctx.quiet);
    setupMessageLocalization(moduleFolder(module));
    const std::string& from = settingsPath.empty() ? likePath : settingsPath;
    if (!from.empty()) {
        if (module.load(&ctx.given, from.c_str()) != MPA_RESULT_OK) {
            report(Msg::FileCause, {from, loadCause(module, from)});
            return 1;
        }
        ctx.haveSettings = true;
    }

    std::string error;
    if (!openEncoderLibrary(module, EncoderUse::Encode, ctx.library, error)) {
        reportLine(error);
        return 1;
    }

    if (batch)
        return encodeBatch(ctx, line.operands, dir, jobs);
    const FileResult r =
        encodeFile(ctx, line.operands[0], line.operands[1], false, jobs, !ctx.quiet);
    if (!r.ok) {
        const std::string& in = line.operands[0];
        report(Msg::FileCause, {in == "-" ? std::string("standard input") : in, r.error});
        return 1;
    }
    return 0;
}
