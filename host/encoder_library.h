// SPDX-License-Identifier: MIT
// The encoder library as the check and encode commands use it: the first encoder candidate
// (companion_names.h) that loads, from the module's folder first, as the dialog binds it; its
// check, its defaults and its encoding interface resolved by the symbol names of qb_enc_mpa.h;
// and the message handlers that the commands hand it, one line a message.
#pragma once

#include <memory>
#include <string>

#include "library_loader.h"
#include "module.h"
#include "qb_enc_mpa.h"

struct EncoderLibrary
{
    LibraryLoaderPtr loader; // unloads the library when the EncoderLibrary goes
    MPAAudioChkSettingsFn check = nullptr;
    MPAAudioDefaultsFn defaults = nullptr;
    MPAEncoderApiVersionFn apiVersion = nullptr;
    MPAEncoderOpenFn open = nullptr;
    MPAEncoderGetInfoFn getInfo = nullptr;
    MPAEncoderMaxOutputFn maxOutput = nullptr;
    MPAEncoderFeedFn feed = nullptr;
    MPAEncoderFlushFn flush = nullptr;
    MPAEncoderCloseFn close = nullptr;
};

// What a command needs of the encoder library: the settings check alone, or the defaults and the
// encoding interface too.
enum class EncoderUse { Check, Encode };

// Loads the encoder library for the module and resolves what use needs; on failure error says
// why and library holds nothing.
bool openEncoderLibrary(const Module& module, EncoderUse use, EncoderLibrary& library,
                        std::string& error);

// An open encoder, closed through its library when it goes.
struct EncoderClose
{
    MPAEncoderCloseFn close = nullptr;
    void operator()(MPAEncoder* encoder) const
    {
        if (close)
            close(encoder);
    }
};
using EncoderPtr = std::unique_ptr<MPAEncoder, EncoderClose>;

// Opens an encoder for settings; rc is the library's answer, and the pointer is empty unless it
// is 0.
EncoderPtr openEncoder(const EncoderLibrary& library, MPAGetResourceFn resource,
                       const MPASettings* settings, int32_t& rc);

// The resource answers for the encoder library: malloc and free, and the message handlers, which
// hand each message to check_messages.h: "error: ", "warning: " or "info: " and the message as
// one line on stdout, or on stderr after the tool's prefix (or collected).
void* stderrResource(const char* name);
void* stdoutResource(const char* name);

// Words for an MPA_ENC_ERR_ code.
const char* encoderErrorText(int32_t code);
