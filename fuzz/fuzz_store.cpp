// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as a configuration file, through the store.
//
// The bytes are read with cfgReadFile; every key line's value is then loaded with cfgValue under
// every type word, as a scalar and as an array, and a few values are saved back under every type
// word; the list is written with cfgWriteFile (aligned or not, by the last input byte).
// Properties, beyond the sanitizers' silence:
//   - loading never writes past the caller's element array (sized for the most elements a
//     511-character value can hold), and a found key answers 0;
//   - the rewrite gives back every line of the input that is not blank and was not set, byte for
//     byte and in its order (lines that may have been set: those whose first word begins with
//     "fuzz_" or is "audio_bitrate", the keys saved here);
//   - a second rewrite is byte-identical to the first: reading a file the writer made and
//     writing it again gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

#include <fcntl.h>
#include <unistd.h>

#include "config_line.h"
#include "config_value.h"
#include "fuzz_scratch.h"
#include "qb_config_mpa.h"

namespace {

const char* const kTypeWords[] = {"byte",   "uint8", "int8", "short", "uint16", "int16",
                                  "uint32", "int32", "int",  "int64", "dbl",    "str"};

// A 511-character value holds at most 256 elements ("1,1,...,1"); guard bytes lie after them.
constexpr int kMaxElements = 256;
constexpr int kGuardBytes = 64;

std::string scratchDir()
{
    return fuzz_scratch::dir("store");
}

void writeBytes(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

std::string readBytes(const std::string& path)
{
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_store: property violated: %s\n", what);
    std::abort();
}

void loadEverything(ConfigLine* lines)
{
    alignas(8) static unsigned char elements[kMaxElements * 8 + kGuardBytes];
    int visited = 0;
    const char* section = nullptr;
    for (ConfigLine* l = lines; l != nullptr && visited < 48; l = l->next) {
        if (l->kind == kCfgSectionLine) {
            section = l->name;
            continue;
        }
        if (l->kind != kCfgKeyLine || section == nullptr)
            continue;
        ++visited;
        // Copies: the lookups must not depend on the line they came from staying unchanged.
        char sec[kCfgFieldSize];
        char key[kCfgFieldSize];
        std::snprintf(sec, sizeof sec, "%s", section);
        std::snprintf(key, sizeof key, "%s", l->name);
        for (const char* type : kTypeWords) {
            alignas(8) unsigned char scalar[16] = {};
            if (cfgValue(lines, "load", sec, key, type, scalar, nullptr) != 0)
                fail("scalar load of a present key answered 1");
            std::memset(elements, 0xA5, sizeof elements);
            int32_t count = -1;
            if (cfgValue(lines, "load", sec, key, type, elements, &count) != 0)
                fail("array load of a present key answered 1");
            if (count < 0 || count > kMaxElements)
                fail("array count out of range");
            for (int g = 0; g < kGuardBytes; ++g)
                if (elements[kMaxElements * 8 + g] != 0xA5)
                    fail("array load wrote past the elements");
            if (std::strcmp(type, "str") == 0 && count > 0) {
                // The element texts must be readable while the list lives.
                const char* const* texts = reinterpret_cast<const char* const*>(elements);
                size_t total = 0;
                for (int i = 0; i < count; ++i)
                    total += std::strlen(texts[i]);
                (void)total;
            }
        }
    }
}

void saveSome(ConfigLine* lines, const uint8_t* data, size_t size)
{
    alignas(8) unsigned char raw[64] = {};
    if (size > 0)
        std::memcpy(raw, data, size < sizeof raw ? size : sizeof raw);
    // Doubles of at most 15 digits before the point, so that an array of four stays well within
    // the 511 characters of a value. NaN and infinity are replaced too: their texts are not
    // numbers to read back.
    for (int i = 0; i < 8; ++i) {
        double d;
        std::memcpy(&d, raw + i * 8, sizeof d);
        if (!(d > -1e15 && d < 1e15)) {
            d = double(i);
            std::memcpy(raw + i * 8, &d, sizeof d);
        }
    }
    int n = 0;
    for (const char* type : kTypeWords) {
        char key[32];
        std::snprintf(key, sizeof key, "fuzz_%s", type);
        if (std::strcmp(type, "str") == 0) {
            const char* texts[3] = {"a", "b c", ""};
            cfgValue(lines, "save", "Fuzz Section", key, type, const_cast<char*>("text"), nullptr);
            int32_t count = 3;
            cfgValue(lines, "save", "Fuzz Section", "fuzz_str_array", type, texts, &count);
            continue;
        }
        cfgValue(lines, "save", "Fuzz Section", key, type, raw + (n % 8) * 8, nullptr);
        int32_t count = 4;
        std::snprintf(key, sizeof key, "fuzz_%s_array", type);
        cfgValue(lines, "save", "Fuzz Section", key, type, raw, &count);
        ++n;
    }
    int32_t value = 0;
    std::memcpy(&value, raw, sizeof value);
    cfgValue(lines, "save", MPA_SETTINGS_SECTION, "audio_bitrate", "int", &value, nullptr);
}

// Reads src and writes it to dst; returns what was written.
std::string rewrite(const std::string& src, const std::string& dst, int32_t aligned)
{
    ConfigLine* lines = cfgReadFile(src.c_str());
    if (cfgWriteFile(lines, dst.c_str(), aligned) != 0)
        fail("cfgWriteFile failed on a writable scratch folder");
    return readBytes(dst);
}

bool isBlankLine(const std::string& line)
{
    return line.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

// The lines of a text that are not blank; a line ends at "\n" or "\r", as the reader has it.
std::vector<std::string> nonBlankLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\n\r", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!isBlankLine(line))
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Whether a line may have been changed by saveSome: its first word begins with "fuzz_" or is
// "audio_bitrate" (any case).
bool maySet(const std::string& line)
{
    const size_t word = line.find_first_not_of(" \t\n\v\f\r");
    if (word == std::string::npos)
        return false;
    const char* w = line.c_str() + word;
    return strncasecmp(w, "fuzz_", 5) == 0 || strncasecmp(w, "audio_bitrate", 13) == 0;
}

// Every line of input that is not blank and may not have been set is in output, in order.
void checkLinesKept(const std::string& input, const std::string& output)
{
    const std::vector<std::string> in = nonBlankLines(input);
    const std::vector<std::string> out = nonBlankLines(output);
    size_t o = 0;
    for (const std::string& line : in) {
        if (maySet(line))
            continue;
        while (o < out.size() && out[o] != line)
            ++o;
        if (o == out.size()) {
            std::fprintf(stderr, "line not given back: \"%s\"\nrewrite:\n%s\n", line.c_str(),
                         output.c_str());
            fail("a rewrite lost or changed a line that was not set");
        }
        ++o;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string dir = scratchDir();
    const std::string input = dir + "/input.cfg";
    const std::string first = dir + "/first.cfg";
    const std::string second = dir + "/second.cfg";
    writeBytes(input, data, size);
    const int32_t aligned = size > 0 ? data[size - 1] & 1 : 1;

    ConfigLine* lines = cfgReadFile(input.c_str());
    if (lines == nullptr)
        fail("cfgReadFile gave no list");
    loadEverything(lines);
    saveSome(lines, data, size);
    loadEverything(lines);
    if (cfgWriteFile(lines, first.c_str(), aligned) != 0)
        fail("cfgWriteFile failed on a writable scratch folder");

    const std::string earlier = readBytes(first);
    checkLinesKept(std::string(reinterpret_cast<const char*>(data), size), earlier);
    const std::string later = rewrite(first, second, aligned);
    if (earlier != later) {
        std::fprintf(stderr, "earlier rewrite:\n%s\nlater rewrite:\n%s\n", earlier.c_str(),
                     later.c_str());
        fail("a second rewrite is not byte-identical to the first");
    }
    ::unlink(input.c_str());
    ::unlink(first.c_str());
    ::unlink(second.c_str());
    return 0;
}
