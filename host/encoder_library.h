// SPDX-License-Identifier: MIT
// The encoder library (qb_enc_mpa.so beside the module) as the encode command uses it: its
// defaults, and its encoding interface resolved by the symbol names of qb_enc_mpa.h; and the
// message handlers that the check and encode commands hand it, one line a message.
#pragma once

#include <string>

#include "module.h"
#include "qb_enc_mpa.h"

struct EncoderLibrary
{
    void* handle = nullptr;
    MPAAudioDefaultsFn defaults = nullptr;
    MPAEncoderApiVersionFn apiVersion = nullptr;
    MPAEncoderOpenFn open = nullptr;
    MPAEncoderGetInfoFn getInfo = nullptr;
    MPAEncoderMaxOutputFn maxOutput = nullptr;
    MPAEncoderFeedFn feed = nullptr;
    MPAEncoderFlushFn flush = nullptr;
    MPAEncoderCloseFn close = nullptr;
};

// Loads qb_enc_mpa.so from the module's folder and resolves its defaults and its encoding
// interface; on failure error says why.
bool openEncoderLibrary(const Module& module, EncoderLibrary& library, std::string& error);
void closeEncoderLibrary(EncoderLibrary& library);

// The resource answers for the encoder library: malloc and free, and the message handlers, which
// hand each message to check_messages.h: "error: ", "warning: " or "info: " and the message as
// one line on stdout, or on stderr after the tool's prefix (or collected).
void* stderrResource(const char* name);
void* stdoutResource(const char* name);

// Words for an MPA_ENC_ERR_ code.
const char* encoderErrorText(int32_t code);
