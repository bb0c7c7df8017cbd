// SPDX-License-Identifier: MIT
#include "check_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string_view>

#include "gui_mpa_localize.h"
#include "stderr_lock.h"

namespace {

std::mutex stateMutex;
bool collecting = false;
bool dropInfo = false;
std::vector<CheckMessage> collected;
MPALocalizeConvertStrFn convertStr = nullptr;
bool localizationTried = false;

// The argument signature of a printf format: length modifier and conversion of each argument
// ('*' for a width or precision), so that a translation is used only when it takes the same
// arguments in the same order. False for a format that ends inside a conversion.
bool formatArguments(const char* format, std::string& signature)
{
    signature.clear();
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::string_view("-+ #0'").find(*p) != std::string_view::npos)
            ++p;
        auto number = [&] {
            if (*p == '*') {
                signature += "*,";
                ++p;
                return;
            }
            while (*p >= '0' && *p <= '9')
                ++p;
        };
        number();
        if (*p == '.') {
            ++p;
            number();
        }
        while (*p && std::string_view("hljztLq").find(*p) != std::string_view::npos)
            signature += *p++;
        if (!*p)
            return false;
        signature += *p;
        signature += ',';
    }
    return true;
}

const char* localized(const char* format)
{
    if (!format || !convertStr)
        return format;
    const char* converted = convertStr(format);
    std::string a;
    std::string b;
    if (!converted || !formatArguments(format, a) || !formatArguments(converted, b) || a != b)
        return format;
    return converted;
}

} // namespace

void collectCheckMessages()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    collecting = true;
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
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(name);
        if (value && *value)
            break;
    }
    if (!value)
        return 0;
    if (std::strncmp(value, "de", 2) == 0 &&
        (value[2] == '\0' || value[2] == '_' || value[2] == '.' || value[2] == '@'))
        return MPA_LANGUAGE_GERMAN;
    if (std::strncmp(value, "ja", 2) == 0 &&
        (value[2] == '\0' || value[2] == '_' || value[2] == '.' || value[2] == '@'))
        return MPA_LANGUAGE_JAPANESE;
    return 0;
}

void setupMessageLocalization(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (localizationTried)
        return;
    localizationTried = true;
    const int language = userLanguage();
    if (language == 0)
        return;
    // Loaded for the life of the process: the texts it hands out must stay valid.
    void* library = dlopen((folder + "/gui_mpa_localize.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    convertStr = reinterpret_cast<MPALocalizeConvertStrFn>(dlsym(library, "localizeConvertStr"));
    auto setLanguage =
        reinterpret_cast<MPALocalizeSetLanguageFn>(dlsym(library, "localizeSetLanguage"));
    if (setLanguage)
        setLanguage(language);
}

void deliverCheckMessage(bool toStdout, const char* level, const char* format, va_list args)
{
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, localized(format), args);
    std::string line = buffer;
    // One message as one line: line breaks inside it are joined with spaces.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    {
        std::lock_guard<std::mutex> lock(stateMutex);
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
