// SPDX-License-Identifier: MIT
// encode [--settings FILE|--like MEDIA] [--jobs N] [--quiet] IN OUT: encodes an audio file into
// an elementary MPEG audio stream with the encoder library, after its settings check.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "commands.h"
#include "encode_stream.h"
#include "encoder_library.h"
#include "file_save.h"
#include "mpa_bitrates.h"
#include "output_file.h"
#include "pcm_input.h"
#include "progress_line.h"
#include "qb_result.h"
#include "settings_fields.h"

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

struct EncodeOptions
{
    std::string settingsPath;
    std::string likePath;
    int jobs = 0;
    bool quiet = false;
    std::string in;
    std::string out;
};

// Parses the arguments; false (with the usage error reported) on a bad one.
bool parseOptions(const Args& args, EncodeOptions& o)
{
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--settings" || a == "--like" || a == "--jobs") {
            if (!hasValue) {
                reportError(a + " needs a value");
                return false;
            }
            const std::string& v = args[++i];
            if (a == "--settings")
                o.settingsPath = v;
            else if (a == "--like")
                o.likePath = v;
            else {
                int32_t n = 0;
                if (!parseInteger(v, n) || n < 1 || n > 1024) {
                    reportError("--jobs needs a number from 1 to 1024, got '" + v + "'");
                    return false;
                }
                o.jobs = n;
            }
        } else if (a == "--quiet" || a == "-q") {
            o.quiet = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            reportError("unknown option '" + a + "' for encode");
            return false;
        } else {
            files.push_back(a);
        }
    }
    if (!o.settingsPath.empty() && !o.likePath.empty()) {
        reportError("encode takes --settings or --like, not both");
        return false;
    }
    if (files.size() != 2) {
        reportError("encode needs an input and an output (see mpa-config --help)");
        return false;
    }
    o.in = files[0];
    o.out = files[1];
    // The same file under another spelling (./in.wav, an absolute path, sub/../in.wav, a link,
    // standard input redirected from it) is found by device and inode, before anything is
    // opened for writing.
    if (o.out != "-" && (o.in == o.out || sameAsInput(o.in, o.out))) {
        reportError("the output would overwrite the input");
        return false;
    }
    if (o.jobs == 0)
        o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return true;
}

} // namespace

int commandEncode(Module& module, const Args& args)
{
    EncodeOptions o;
    if (!parseOptions(args, o))
        return 2;

    MPASettings settings;
    std::memset(&settings, 0, sizeof settings);
    const std::string& from = o.settingsPath.empty() ? o.likePath : o.settingsPath;
    if (!from.empty() && module.load(&settings, from.c_str()) != MPA_RESULT_OK) {
        reportError("cannot load " + from +
                    (o.likePath.empty() ? ": not a readable settings file (.cfg, .ini)"
                                        : ": not a readable MPEG media file"));
        return 1;
    }

    EncoderLibrary library;
    std::string error;
    if (!openEncoderLibrary(module, EncoderUse::Encode, library, error)) {
        reportError(error);
        return 1;
    }

    PcmInput input;
    if (!input.open(o.in, error)) {
        reportError(error);
        return 1;
    }
    if (input.frames() == 0) {
        reportError(o.in + " holds no audio");
        return 1;
    }
    if (input.channels() > 2) {
        reportError(o.in + " has " + std::to_string(input.channels()) +
                    " channels; encode takes mono or stereo input (mix it down first, e.g. "
                    "ffmpeg -ac 2)");
        return 1;
    }
    if (from.empty()) {
        // No settings given: the MPEG-1 preset's defaults at the input's rate, or at 48 kHz
        // when the input's rate is not an MPEG-1 rate.
        settings.audio_type = MPA_PRESET_MPEG1;
        settings.audio_frequency = qb::mpa::isMpeg1Frequency(input.rate()) ? input.rate() : 48000;
        library.defaults(&settings, MPA_PRESET_MPEG1);
    }

    // The check runs here, with its messages on stderr; a refusal ends the encode before any
    // output exists.
    int32_t rc = 0;
    const EncoderPtr encoder = openEncoder(library, stderrResource, &settings, rc);
    if (rc == MPA_ENC_ERR_SETTINGS) {
        reportError("the settings check refused the settings; nothing was written");
        return 1;
    }
    if (rc != 0 || !encoder) {
        reportError(std::string("cannot open the encoder: ") + encoderErrorText(rc));
        return 1;
    }

    EncodeJob job;
    job.library = &library;
    job.settings = settings;
    job.inputPath = o.in;
    library.getInfo(encoder.get(), &job.info);
    if (!input.start(job.info.channels, job.info.sample_rate, 0, error)) {
        reportError(error);
        return 1;
    }
    if (input.resampling())
        std::fprintf(stderr, "info: resampling %s from %d Hz to %d Hz\n", o.in.c_str(),
                     input.rate(), job.info.sample_rate);
    if (input.channels() != job.info.channels)
        std::fprintf(stderr, "info: %s\n",
                     job.info.channels == 1 ? "folding the stereo input to mono"
                                            : "spreading the mono input to both channels");

    OutputFile output;
    if (!output.open(o.out, error)) {
        reportError(error);
        return 1;
    }
    const int64_t total = input.outputFrames();
    ProgressLine progress(!o.quiet, total, job.info.sample_rate);
    const ChunkPlan plan = input.seekable() ? planChunks(job.info, total, o.jobs) : ChunkPlan{};
    bool ok;
    if (plan.chunks >= 2) {
        ok = encodeParallel(job, plan, std::min<int64_t>(o.jobs, plan.chunks), output, progress,
                            error);
    } else {
        ok = encodeSingle(job, encoder.get(), input, output, progress, error);
    }
    progress.finish();
    if (ok && output.bytesWritten() == 0) {
        error = (o.in == "-" ? std::string("standard input") : o.in) + " holds no audio";
        ok = false;
    }
    if (!ok || !output.commit(error)) {
        output.abandon();
        reportError(error + (o.out == "-" ? "" : "; no output file was left"));
        return 1;
    }
    return 0;
}
