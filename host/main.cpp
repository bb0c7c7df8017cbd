// SPDX-License-Identifier: MIT
// mpa-config: a command-line host of the configuration module. It uses the module only as any
// host would: load it, MPAConfigGetAPIExt, the entry points.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "commands.h"
#include "dynlib.h"
#include "messages.h"
#include "std_streams.h"

// The module's folder relative to the executable's: ../lib in the build tree and under a plain
// install prefix; the build sets another for the Debian package layout, where the module lives in
// a private folder of the multiarch library directory.
#ifndef QB_MODULE_RELATIVE_DIR
#define QB_MODULE_RELATIVE_DIR "../lib"
#endif

namespace {

// The default module path: qb_config_mpa.so (.dll) in QB_MODULE_RELATIVE_DIR beside the
// executable.
std::string defaultModulePath()
{
    // The macro has to be a string literal, since it is joined to its neighbours at compile time.
    // With "../lib", a program in /opt/x/bin looks in /opt/x/bin/../lib/.
    return executableFolder() + "/" QB_MODULE_RELATIVE_DIR "/" +
           qb::dynlib::libraryFileName("qb_config_mpa");
}

// The options that stand before the command name. A short name of 0 means that there is none, and
// a null value name marks an option without a value; printOptions tests both.
const OptionSpec kGlobalOptions[] = {
    {"module", 0, "PATH",
     "the module to load (default: qb_config_mpa" QB_LIBRARY_SUFFIX " in " QB_MODULE_RELATIVE_DIR
     "/ beside this program)"},
    {"version", 0, nullptr, "the version of mpa-config"},
    {"help", 'h', nullptr, "this text; mpa-config help COMMAND: one command's"},
};

// Copied into the option list of each command, because runCommand asks for "help" whichever
// command it runs. A new command's list needs it too.
const OptionSpec kHelpOption = {"help", 'h', nullptr, "this text"};
const OptionSpec kJsonOption = {"json", 0, nullptr, "one JSON object instead of lines"};

const OptionSpec kInfoOptions[] = {kHelpOption};
const OptionSpec kShowOptions[] = {kJsonOption, kHelpOption};
const OptionSpec kImportOptions[] = {kJsonOption, kHelpOption};
const OptionSpec kSetOptions[] = {kHelpOption};
// Has its own json entry in place of kJsonOption because the help text names the fields and the
// possible verdicts.
const OptionSpec kCheckOptions[] = {
    {"json", 0, nullptr,
     "one JSON object: file, verdict (accepted, rejected, unreadable), messages"},
    kHelpOption};
const OptionSpec kDialogOptions[] = {
    {"flags", 0, "F",
     "a number or names joined by commas: basic, files, no-initial-check, "
     "coloured, hide-banner, lock-preset (default basic,files,coloured)"},
    {"parent", 0, "WINDOW", QB_PARENT_WINDOW_TEXT},
    kHelpOption};
const OptionSpec kEncodeOptions[] = {
    {"settings", 0, "FILE", "the settings of a .cfg/.ini file"},
    {"like", 0, "MEDIA", "the settings of the first audio stream of an MPEG media file"},
    {"output-dir", 'o', "DIR", "write each IN as DIR/NAME.mp2 (.mp1 for Layer I)"},
    {"jobs", 'j', "N", "threads (default: the machine's cores)"},
    {"quiet", 'q', nullptr, "no progress line, no summary, no info: lines of the check"},
    kHelpOption};

// One row describes a command completely: findCommand matches the name, runCommand takes the
// options and operand limits from it, and printCommandHelp takes the texts.
struct Command
{
    const char* name;
    // Called with the module already open; runCommand closes it afterwards. The result is the exit
    // code, unless standard output turns out to have failed.
    int (*run)(Module&, const CommandLine&);
    const OptionSpec* options;
    std::size_t optionCount;
    // Both limits are inclusive, so equal values ask for an exact number: 1 and 1 for show, 0 and
    // 0 for info.
    std::size_t minOperands;
    std::size_t maxOperands;  // SIZE_MAX: no limit
    // Has to read well after both verbs: show without an operand reports "show needs one FILE",
    // and info with one reports "info takes no operands".
    const char* operandWords; // for "takes ..." and "needs ..."
    const char* synopsis;
    const char* description;
};

// Fills two neighbouring members of Command, the pointer and the count, so that they cannot
// disagree. It needs the array itself; std::size does not accept a pointer.
#define QB_OPTIONS(list) list, std::size(list)

// The values follow the member order of Command. A new command also needs a line in kOverview,
// which is written by hand and not built from this table.
const Command kCommands[] = {
    {"info", commandInfo, QB_OPTIONS(kInfoOptions), 0, 0, "no operands", "info",
     "The module's information codes 1 to 5: name, two integers, version, platform.\n"},
    {"show", commandShow, QB_OPTIONS(kShowOptions), 1, 1, "one FILE", "show [--json] FILE",
     "The eleven settings a .cfg/.ini or MPEG media file gives, with names and kbit/s beside\n"
     "the codes (--json: the codes alone, one object).\n"},
    {"import", commandImport, QB_OPTIONS(kImportOptions), 1, 1, "one media FILE",
     "import [--json] FILE",
     "The audio parameters of an MPEG media file, with their meaning: MPEG version, layer,\n"
     "sampling frequency, mode and bit rate (--json: one object with both).\n"},
    {"set", commandSet, QB_OPTIONS(kSetOptions), 2, SIZE_MAX, "a FILE and at least one key=value",
     "set FILE key=value...",
     "Load a settings file (or start from empty settings when it does not exist or holds no\n"
     "settings), change keys, save it; the other lines of the file stay. Keys: audio_type\n"
     "audio_frequency audio_mode audio_layer psych_model audio_bitrate emphasis extension\n"
     "error_protection copyright original. Values: decimal or 0x hexadecimal codes, or\n"
     "audio_bitrate=192k, audio_mode=stereo|joint|dual|mono, audio_frequency=48k|44.1k|...\n"
     "The encoder library's check runs on the saved settings: its errors and warnings are\n"
     "printed as warnings, as are keys the file gives twice.\n"},
    {"check", commandCheck, QB_OPTIONS(kCheckOptions), 1, 1, "one FILE", "check [--json] FILE",
     "Run the encoder library's check on the settings of FILE; print its messages, then\n"
     "accepted or rejected. Exit 0 accepted, 1 rejected or FILE unreadable (then nothing on\n"
     "standard output; with --json the verdict is \"unreadable\").\n"},
    {"dialog", commandDialog, QB_OPTIONS(kDialogOptions), 0, 1, "at most one FILE",
     "dialog [--flags F] [--parent WINDOW] [FILE]",
     "Show the configuration dialog; on OK save back to FILE (or print the settings).\n"
     "Exit 0 on OK, 1 on Cancel.\n"},
    {"encode", commandEncode, QB_OPTIONS(kEncodeOptions), 1, SIZE_MAX, "IN OUT, or IN... -o DIR",
     "encode [--settings FILE | --like MEDIA] [--jobs N] [--quiet] IN OUT\n"
     "       encode [options] IN... -o DIR",
     "Encode IN (WAV, AIFF, FLAC, ... as libsndfile reads them; - for standard input) into the\n"
     "elementary MPEG audio stream OUT (- for standard output) after the encoder library's\n"
     "check. Settings: from FILE, like the stream of MEDIA, or the MPEG-1 preset's defaults at\n"
     "IN's rate (48 kHz when that is not 32, 44.1 or 48 kHz). IN is resampled to the settings'\n"
     "rate, stereo folded to mono or mono spread to both channels as the mode needs. With -o\n"
     "DIR every IN goes to DIR/NAME.mp2 (.mp1 for Layer I), files in parallel; one progress\n"
     "line, a summary, exit 1 when any failed. No OUT is left behind by a failed encode.\n"},
};

// Ends with the "Options:" heading because printOverview prints the kGlobalOptions table straight
// after it.
const char kOverview[] =
    "usage: mpa-config [--module PATH] COMMAND [ARGS]\n"
    "       mpa-config help COMMAND | COMMAND --help\n"
    "\n"
    "Commands:\n"
    "  info                    the module's information codes 1 to 5\n"
    "  show FILE [--json]      the eleven settings a .cfg/.ini or MPEG media file gives\n"
    "  import FILE [--json]    the audio parameters of an MPEG media file, with their meaning\n"
    "  set FILE key=value...   load a settings file (or start empty), change keys, save it\n"
    "  check FILE [--json]     run the encoder library's check on the settings of FILE\n"
    "  dialog [FILE]           show the configuration dialog; on OK save back to FILE\n"
    "  encode IN OUT           encode audio into an MPEG audio stream after the check\n"
    "  encode IN... -o DIR     encode many files, in parallel, into DIR\n"
    "\n"
    "Options:\n";

void printOptions(FILE* to, const OptionSpec* options, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const OptionSpec& o = options[i];
        // For the output directory the left column becomes "-o, --output-dir DIR", 20 characters,
        // padded to 22. A longer one is not cut but pushes its help text to the right.
        std::string left = o.shortName ? std::string("-") + o.shortName + ", " : "";
        left += std::string("--") + o.name;
        if (o.valueName)
            left += std::string(" ") + o.valueName;
        std::fprintf(to, "  %-22s  %s\n", left.c_str(), o.help);
    }
}

// The stream depends on the reason: standard output when help was asked for, standard error when
// the command is missing, so that a usage error puts nothing into piped output.
void printOverview(FILE* to)
{
    std::fputs(kOverview, to);
    printOptions(to, kGlobalOptions, std::size(kGlobalOptions));
    std::fputs("\nExit codes: 0 success, 1 failure or cancelled dialog, 2 usage error.\n", to);
}

void printCommandHelp(const Command& c)
{
    // Each description ends with its own newline, so the one in the format makes a blank line
    // before "Options:". A synopsis may span two lines, as that of encode does, with the second
    // indented to line up under the first.
    std::printf("usage: mpa-config %s\n\n%s\nOptions:\n", c.synopsis, c.description);
    printOptions(stdout, c.options, c.optionCount);
    std::fputs("\nExit codes: 0 success, 1 failure, 2 usage error.\n", stdout);
}

// The match is exact, including case. The pointer leads into the constant table, so it stays valid
// for the whole run; null means an unknown name.
const Command* findCommand(const std::string& name)
{
    for (const Command& c : kCommands) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

// Flushes standard output; 1 (with the reason on stderr) when anything written there was lost.
// A reader that went away (a closed pipe) is no error worth a line.
int finishStandardOutput(int code)
{
    // Cleared so that the value read below comes from the flush, or stays 0 if nothing set it.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // A successful flush is not enough: an earlier write may have failed when the buffer filled
    // up, and only the stream's error flag remembers that. There may then be no errno left, hence
    // the plain "write error" below.
    if (flushed && !std::ferror(stdout))
        return code;
    const int why = errno;
    // Only the message is left out for a closed pipe. The exit code is 1 either way and replaces
    // the command's own code.
    if (!qb::platform::standardOutputReaderGone(why))
        report(Msg::StdoutFailed, {why ? std::strerror(why) : "write error"});
    return 1;
}

// The module is loaded last, after parsing, help and the operand counts, so help and usage errors
// (exit 2) work even where no module can be found (exit 1).
int runCommand(const Command& c, const std::string& modulePath,
               const std::vector<std::string>& rest)
{
    CommandLine line;
    line.command = c.name;
    std::string error;
    if (!parseCommandLine(rest, c.options, c.optionCount, c.name, false, line, nullptr, error)) {
        reportLine(error);
        return 2;
    }
    // Tested before the operands are counted, so that "encode --help" prints its help instead of
    // complaining about missing files.
    if (line.has("help")) {
        printCommandHelp(c);
        return finishStandardOutput(0);
    }
    if (line.operands.size() < c.minOperands) {
        report(Msg::TooFewOperands, {c.name, c.operandWords});
        return 2;
    }
    if (line.operands.size() > c.maxOperands) {
        // The index maxOperands is that of the first operand too many: show allows 1, so "show a
        // b" names operands[1], which is "b". The test above guarantees that it exists.
        report(Msg::TooManyOperands, {c.name, c.operandWords, line.operands[c.maxOperands]});
        return 2;
    }
    Module module;
    if (!openModule(modulePath, module, error)) {
        reportError(error);
        return 1;
    }
    // The code is kept while the module is closed; only then is standard output flushed, so that
    // output still in the buffer can turn a success into 1.
    const int code = c.run(module, line);
    closeModule(module);
    return finishStandardOutput(code);
}

} // namespace

// Stands outside the unnamed namespace so that other source files can link to it. The program's
// prefix and the newline are added by reportLine.
void reportError(const std::string& message)
{
    reportLine(message);
}

int main(int argc, char** argv)
{
    // A closed standard input, output or error would hand its number to the next file opened,
    // and what was meant for the terminal would land in that file (or be read from it).
    qb::platform::holdClosedStandardStreams();
    qb::platform::useUtf8Console();
    // Everything a command prints leaves at the end, so that a write error has its reason.
    static char stdoutBuffer[1 << 16];
    // Has to come before the first output to stdout. The buffer is static because the stream still
    // uses it when the program exits, after main has returned. Output beyond its 64 KiB is written
    // out earlier.
    std::setvbuf(stdout, stdoutBuffer, _IOFBF, sizeof stdoutBuffer);

    // In UTF-8 on every system, as every name inside the tree is.
    std::vector<std::string> args = qb::platform::programArguments(argc, argv);
    // Drops the program's own name, so that parsing starts at the first real argument; the list
    // may be empty, and erasing from an empty vector is not allowed.
    if (!args.empty())
        args.erase(args.begin());
    // Arguments are parsed in two stages: here the global options, with the command's name and its
    // arguments left in rest, and later in runCommand the rest against that command's own options.
    CommandLine global;
    std::vector<std::string> rest;
    std::string error;
    if (!parseCommandLine(args, kGlobalOptions, std::size(kGlobalOptions), "mpa-config", true,
                          global, &rest, error)) {
        reportLine(error);
        return 2;
    }
    // Help is tested before version, so it wins when both are given. Neither needs a command or
    // the module.
    if (global.has("help")) {
        printOverview(stdout);
        return finishStandardOutput(0);
    }
    if (global.has("version")) {
        std::printf("mpa-config %s\n", QB_VERSION_TEXT);
        return finishStandardOutput(0);
    }
    const std::string modulePath =
        global.has("module") ? global.value("module") : defaultModulePath();
    // A missing command is a usage error: the overview goes to standard error and the exit code is
    // 2, unlike the help that was asked for.
    if (rest.empty()) {
        printOverview(stderr);
        return 2;
    }
    // Copied, not referenced: the erase on the next line would otherwise change the string under
    // the name.
    const std::string name = rest.front();
    rest.erase(rest.begin());
    if (name == "help") {
        if (rest.empty()) {
            printOverview(stdout);
            return finishStandardOutput(0);
        }
        const Command* c = findCommand(rest.front());
        if (!c || rest.size() > 1) {
            report(Msg::UnknownCommand, {rest.front()});
            return 2;
        }
        printCommandHelp(*c);
        return finishStandardOutput(0);
    }
    const Command* c = findCommand(name);
    if (!c) {
        report(Msg::UnknownCommand, {name});
        return 2;
    }
    return runCommand(*c, modulePath, rest);
}
