// SPDX-License-Identifier: MIT
#include "messages.h"

#include <cstdio>
#include <iterator>

#include "stderr_lock.h"

namespace {

// A row pairs an id with its text. The id serves only the compile-time check of the order; text()
// finds the row by its position.
struct Entry
{
    Msg id;
    // Not a printf format: %1 to %9 stand for the arguments by position and are replaced by
    // text(), so a message may use them in any order or more than once.
    const char* format;
};

// clang-format off
constexpr Entry kTable[] = {
    {Msg::UnknownCommand, "unknown command '%1' (see mpa-config --help)"},
    {Msg::UnknownOption, "unknown option '%1' for %2 (see mpa-config help %2)"},
    {Msg::OptionNeedsValue, "option '%1' of %2 needs a value"},
    {Msg::OptionTakesNoValue, "option '%1' of %2 takes no value"},
    {Msg::TooManyOperands, "%1 takes %2; '%3' is one too many (see mpa-config help %1)"},
    {Msg::TooFewOperands, "%1 needs %2 (see mpa-config help %1)"},
    {Msg::ExpectedKeyValue, "expected key=value, got '%1'"},
    {Msg::UnknownKey, "unknown key '%1' (keys: %2)"},
    {Msg::BadValue, "the value of %1 is not %2: '%3'"},
    {Msg::BadBitrate, "%1 is not a bit rate of Layer %2 at %3 Hz (%4)"},
    {Msg::BadJobs, "--jobs needs a number from 1 to 1024, got '%1'"},
    {Msg::SettingsOrLike, "encode takes --settings or --like, not both"},
    {Msg::BatchNeedsDir, "encode of %1 inputs needs -o DIR (see mpa-config help encode)"},
    {Msg::BatchSameName, "'%1' and '%2' would both be written to '%3'"},
    {Msg::OutputOverwritesInput, "the output would overwrite the input"},
    {Msg::UnknownDialogFlags, "unknown dialog flags '%1' (a number, or names: basic, files, "
                              "no-initial-check, coloured, hide-banner, lock-preset)"},
    {Msg::BadParent, "--parent takes a native window id, got '%1'"},

    {Msg::CauseMissing, "no such file"},
    {Msg::CauseFolder, "a folder, not a file"},
    {Msg::CauseNotRegular, "not a regular file (a device, a pipe or a socket)"},
    {Msg::CausePermission, "permission denied: the file cannot be read"},
    {Msg::CauseOpen, "cannot be opened: %1"},
    {Msg::CauseEmpty, "empty file"},
    {Msg::CauseNoExtension, "no extension; settings files end in %1, media files in %2"},
    {Msg::CauseExtension, "extension .%1 is not imported; settings: %2; media: %3"},
    {Msg::CauseNotSettingsExtension, "extension .%1 is not a settings file's; settings: %2"},
    {Msg::CauseNoSettings, "no settings in it (no line but blanks, comments and sections)"},
    {Msg::CauseNotText, "not a settings file (not text)"},
    {Msg::CauseNoStreamLibrary,
     "no stream-information library (qb_mpegin" QB_LIBRARY_SUFFIX ") to read it"},
    {Msg::CauseStreamUnknown, "no MPEG audio stream that the stream-information library reads"},
    {Msg::CauseNotAudio, "not audio that encode reads (WAV, AIFF, FLAC, ... as libsndfile reads "
                         "them): %1"},
    {Msg::CauseNoAudio, "holds no audio"},
    {Msg::CauseChannels, "has %1 channels; encode takes mono or stereo input (mix it down first, "
                         "e.g. ffmpeg -ac 2)"},

    {Msg::CauseNoFolder, "no such folder to save it in"},
    {Msg::CauseNotFolder, "not a folder"},
    {Msg::CauseFolderNotWritable, "permission denied: its folder cannot be written"},
    {Msg::CauseNotSaved, "the module could not write it"},

    {Msg::FileCause, "'%1': %2"},
    {Msg::CannotSave, "'%1': cannot save: %2; the file is unchanged"},
    {Msg::StdoutFailed, "cannot write to standard output: %1"},
    {Msg::ModuleNoInfo, "the module does not answer information code %1"},
    {Msg::CheckRefusedEncode, "the settings check refused the settings; nothing was written"},
    {Msg::EncoderOpenFailed, "cannot open the encoder: %1"},
    {Msg::NoOutputLeft, "%1; no output file was left"},
    {Msg::NoDisplay, "no display to show the dialog on: DISPLAY and WAYLAND_DISPLAY are not set"},
    {Msg::DialogNotShown, "the dialog could not be shown: " QB_DIALOG_NOT_SHOWN_CAUSE},

    {Msg::NoteResampling, "note: resampling %1 from %2 Hz to %3 Hz"},
    {Msg::NoteFolding, "note: folding the stereo input %1 to mono"},
    {Msg::NoteSpreading, "note: spreading the mono input %1 to both channels"},
    {Msg::WarnLayer3, "warning: '%1': Layer III stream; this encoder writes Layer I and II"},
    {Msg::WarnRepeatedKey, "warning: '%1': line %2 repeats %3; line %4 is used"},
    {Msg::WarnCheck, "warning: '%1': %2"},
    {Msg::BatchProgress, "%1 of %2 files  %3x real time"},
    {Msg::BatchSummary, "encoded %1 of %2 files into '%3'"},
    {Msg::BatchFailed, "encoded %1 of %2 files into '%3'; %4 failed"},
};
// clang-format on

constexpr bool tableInOrder()
{
    // The ids have to count up from 0 without gaps. Two swapped rows, or one missing in the
    // middle, put an id at the wrong index and give false.
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        if (static_cast<std::size_t>(kTable[i].id) != i)
            return false;
    }
    // Catches rows missing at the end, which the loop cannot see: a Msg added last, just before
    // Count, without a text leaves the table one row short.
    return std::size(kTable) == static_cast<std::size_t>(Msg::Count);
}
// text() relies on this, as it indexes the table without a check of its own. Msg::Count is not a
// message and must not be passed to it, since its index lies one past the last row.
static_assert(tableInOrder(), "one text for every Msg, in the order of the enumeration");

} // namespace

// FileCause with "a.cfg" and "empty file" gives "'a.cfg': empty file". Causes are built this way
// first and then passed as an argument to an outer message.
std::string text(Msg id, std::initializer_list<std::string> args)
{
    std::string out;
    // The format is walked once and inserted arguments are not scanned again, so a file name that
    // contains "%1" comes out unchanged. Looking at p[1] is allowed on the last character too,
    // where it is the terminating zero.
    for (const char* p = kTable[static_cast<std::size_t>(id)].format; *p; ++p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            // Only one digit is read, and '1' becomes index 0; "%12" would be the first argument
            // followed by a 2. A placeholder without an argument vanishes from the message instead
            // of reading past the list.
            const std::size_t n = static_cast<std::size_t>(p[1] - '1');
            if (n < args.size())
                out += *(args.begin() + n);
            // Steps over the percent sign; the loop's own increment then steps over the digit.
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void reportLine(const std::string& line)
{
    // Lives until the function returns, so it covers the whole write of the line. The line is
    // passed as an argument, not as the format, so percent signs in file names are printed as they
    // are.
    StderrLock lock;
    std::fprintf(stderr, "mpa-config: %s\n", line.c_str());
}

// The order of args decides which placeholder each one fills. The text is complete before
// reportLine creates its lock.
void report(Msg id, std::initializer_list<std::string> args)
{
    reportLine(text(id, args));
}
