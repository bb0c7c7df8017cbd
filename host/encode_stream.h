// SPDX-License-Identifier: MIT
// Encoding an input into an output: in one run (any input, standard input too), or split into
// chunks that are encoded side by side and joined in order (a seekable input).
#pragma once

#include <cstdint>
#include <string>

#include "encoder_library.h"

class OutputFile;
class PcmInput;
class ProgressLine;

struct EncodeJob
{
    const EncoderLibrary* library = nullptr;
    MPASettings settings{};
    MPAEncoderInfo info{};
    std::string inputPath;
};

// The whole input through one encoder, in blocks.
bool encodeSingle(const EncodeJob& job, MPAEncoder* encoder, PcmInput& input, OutputFile& output,
                  ProgressLine& progress, std::string& error);

// The chunk layout of a parallel encode, in MPEG frames.
struct ChunkPlan
{
    int64_t chunkFrames = 0; // frames a chunk keeps (a multiple of the padding period)
    int64_t primeFrames = 0; // frames encoded before a chunk's start and dropped
    int64_t tailFrames = 0;  // frames encoded after a chunk's end and dropped
    int64_t chunks = 0;
};

// The frames after which the padding pattern repeats: a chunk that starts at a multiple of it,
// with its encoder started a multiple of it earlier, pads its frames as a run from the start
// does (only 44.1 kHz and 22.05 kHz have a period above 1).
int64_t paddingPeriod(const MPAEncoderInfo& info);
// Chunks for jobs threads over totalFrames output sample frames; chunks 0 or 1: encode in one run.
ChunkPlan planChunks(const MPAEncoderInfo& info, int64_t totalFrames, int jobs);

// Encodes the chunks of plan with jobs threads, each with its own encoder and its own reader of
// the input, and writes them in order; at most a few chunks more than jobs are held at once.
bool encodeParallel(const EncodeJob& job, const ChunkPlan& plan, int jobs, OutputFile& output,
                    ProgressLine& progress, std::string& error);
