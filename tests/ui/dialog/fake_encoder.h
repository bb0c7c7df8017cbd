// SPDX-License-Identifier: MIT
// A stand-in encoder library for the dialog tests, built as qb_enc_mpa.so into a folder of its
// own that the tests put first on the library path. The test resolves fakeEncoderControl() and
// sets what the library answers: the check's verdict and messages, and the defaults of a preset;
// the library records how it was called.
#pragma once

#include <stdint.h>

#include "qb_enc_mpa.h"

enum FakeMessageArgs { FakeNoArgs = 0, FakeIntArg = 1, FakeTextArg = 2, FakeIntAndTextArgs = 3 };

struct FakeEncoderMessage
{
    const char* handler; // "err_printf", "wrn_printf" or "inf_printf"
    const char* format;
    int32_t args; // FakeMessageArgs
    int32_t intArg;
    const char* textArg;
};

constexpr int FakeMaxMessages = 8;

struct FakeEncoderControl
{
    // Answers.
    int32_t verdict;
    int32_t messageCount;
    FakeEncoderMessage messages[FakeMaxMessages];
    int32_t defaults[9];  // the nine named fields mpegOutAudioDefaults writes
    uint8_t defaultsFill; // the rest of the parameter block
    // Records.
    int32_t checkCalls;
    int32_t lastCheckPreset;
    int32_t lastCheckFrequency;
    int32_t lastCheckReserved;
    const void* lastCheckReservedPtr;
    int32_t lastCheckLayer; // audio_layer of the judged settings
    int32_t defaultsCalls;
    int32_t lastDefaultsPreset;
};

extern "C" {
typedef FakeEncoderControl* (*FakeEncoderControlFn)(void);
}
#define FAKE_ENCODER_CONTROL_SYMBOL "fakeEncoderControl"
