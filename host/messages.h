// SPDX-License-Identifier: MIT
// Every text mpa-config writes on its own account (the encoder library's messages come from the
// library): one table, looked up by id, with %1 ... %9 standing for the arguments.
#pragma once

#include <initializer_list>
#include <string>

enum class Msg {
    // Usage
    UnknownCommand,
    UnknownOption,
    OptionNeedsValue,
    OptionTakesNoValue,
    TooManyOperands,
    TooFewOperands,
    ExpectedKeyValue,
    UnknownKey,
    BadValue,
    BadBitrate,
    BadJobs,
    SettingsOrLike,
    BatchNeedsDir,
    BatchSameName,
    OutputOverwritesInput,
    UnknownDialogFlags,
    BadParent,
    // Why a file gave nothing
    CauseMissing,
    CauseFolder,
    CauseNotRegular,
    CausePermission,
    CauseOpen,
    CauseEmpty,
    CauseNoExtension,
    CauseExtension,
    CauseNotSettingsExtension,
    CauseNoSettings,
    CauseNotText,
    CauseNoStreamLibrary,
    CauseStreamUnknown,
    CauseNotAudio,
    CauseNoAudio,
    CauseChannels,
    CauseNoFolder,
    CauseNotFolder,
    CauseFolderNotWritable,
    CauseNotSaved,
    // Other failures
    FileCause,
    CannotSave,
    StdoutFailed,
    ModuleNoInfo,
    CheckRefusedEncode,
    EncoderOpenFailed,
    NoOutputLeft,
    NoDisplay,
    DialogNotShown,
    // Notes, warnings and the batch
    NoteResampling,
    NoteFolding,
    NoteSpreading,
    WarnLayer3,
    WarnRepeatedKey,
    WarnCheck,
    BatchProgress,
    BatchSummary,
    BatchFailed,
    Count
};

// The text of id with its arguments put in.
std::string text(Msg id, std::initializer_list<std::string> args = {});

// "mpa-config: <text>" as one line on stderr (the message handlers share its lock).
void report(Msg id, std::initializer_list<std::string> args = {});
// "mpa-config: <line>" as one line on stderr.
void reportLine(const std::string& line);
