// SPDX-License-Identifier: MIT
#include "check_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dynlib.h"
#include "format_arguments.h"
#include "gui_mpa_localize.h"
#include "stderr_lock.h"
#include "user_language.h"

namespace {

// Guards the collecting and dropInfo flags and the collected list. deliverCheckMessage holds it
// only while it decides where a message goes and lets go before printing, so slow output does not
// block the other users of this state.
std::mutex stateMutex;
bool collecting = false;
bool dropInfo = false;
std::vector<CheckMessage> collected;
MPALocalizeConvertStrFn convertStr = nullptr;
bool localizationTried = false;

// The result serves as the format for the caller's va_list, so a translation counts only if its
// arguments match the original's: a %s where an int was passed would read a bad pointer. Otherwise
// the original text stands.
const char* localized(const char* format)
{
    if (!format || !convertStr)
        return format;
    const char* converted = convertStr(format);
    if (!converted || !qb::abi::sameFormatArguments(format, converted))
        return format;
    return converted;
}

} // namespace

void collectCheckMessages()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    collecting = true;
    // Needed on a second round too: the move in takeCheckMessages leaves the list in an
    // unspecified state.
    collected.clear();
}

std::vector<CheckMessage> takeCheckMessages()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    collecting = false;
    return std::move(collected);
}

void dropInfoMessages(bool drop)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    dropInfo = drop;
}

int userLanguage()
{
    const std::string code = qb::platform::userLanguageCode();
    if (code == "de")
        return MPA_LANGUAGE_GERMAN;
    if (code == "ja")
        return MPA_LANGUAGE_JAPANESE;
    return 0;
}

void setupMessageLocalization(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (localizationTried)
        return;
    // Set before anything can fail, so a later call does nothing, even with another folder.
    localizationTried = true;
    const int language = userLanguage();
    if (language == 0)
        return;
    // Loaded until the process ends: the texts it hands out must stay valid.
    static qb::dynlib::Library library =
        qb::dynlib::open(folder + "/" + qb::dynlib::libraryFileName("gui_mpa_localize"));
    if (!library)
        return;
    convertStr = qb::dynlib::symbol<MPALocalizeConvertStrFn>(library, "localizeConvertStr");
    auto setLanguage = qb::dynlib::symbol<MPALocalizeSetLanguageFn>(library, "localizeSetLanguage");
    if (setLanguage)
        setLanguage(language);
}

void deliverCheckMessage(bool toStdout, const char* level, const char* format, va_list args)
{
    // Longer text is cut to 1023 bytes plus the terminator.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, localized(format), args);
    std::string line = buffer;
    // One message as one line: line breaks inside it are joined with spaces.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // The trailing breaks are already gone, so "a\nb\n" becomes "a b" with no space at the end.
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // Tested before dropInfo, so a collected list keeps its info messages even when printing
        // leaves them out.
        if (collecting) {
            collected.push_back({level, line});
            return;
        }
        if (dropInfo && std::strcmp(level, "info") == 0)
            return;
    }
    if (toStdout) {
        std::printf("%s: %s\n", level, line.c_str());
        return;
    }
    StderrLock lock;
    std::fprintf(stderr, "mpa-config: %s: %s\n", level, line.c_str());
}
