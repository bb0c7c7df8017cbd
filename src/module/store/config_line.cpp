// SPDX-License-Identifier: MIT
// The line list: the reader, lookup, insert-or-replace and freeing.
#include "config_line.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_node.h"

namespace {

// Room of each part scanned out of one line: 255 characters and a zero byte. A longer part is
// scanned to its end as usual, but only its first 255 characters are kept.
constexpr std::size_t PartRoom = 256;

// Capacity of the reader's line buffer: a longer physical line is read in pieces of 511.
constexpr int32_t LineCapacity = 512;

const char* const DefaultLineText = "# config file";

// The whitespace of "%s" and of a blank in a scan pattern.
const char* const Whitespace = " \t\n\v\f\r";

bool sameText(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

// Builds the list as the reader meets its lines.
struct LineChain
{
    ConfigLine* first = nullptr;
    ConfigLine* last = nullptr;
    bool outOfMemory = false;

    void append(ConfigLine* line)
    {
        if (!line) {
            outOfMemory = true;
            return;
        }
        if (last)
            last->next = line;
        else
            first = line;
        last = line;
    }
};

ConfigLine* newOtherLine(const char* text, std::size_t length)
{
    return cfgNewLine(CfgOtherLine, text, length, nullptr, 0, nullptr, 0);
}

ConfigLine* newSectionLine(const char* name, const char* comment)
{
    return cfgNewLine(CfgSectionLine, name, SIZE_MAX, nullptr, 0, comment, SIZE_MAX);
}

ConfigLine* newKeyLine(const char* key, const char* value, std::size_t valueLength,
                       const char* comment)
{
    return cfgNewLine(CfgKeyLine, key, SIZE_MAX, value, valueLength, comment, SIZE_MAX);
}

// Classifies one piece of a line read by cfgReadLine and appends what it is.
//   section header  "[%[^]\n\r] %[^\n\r]"            "[name] #comment", the "]" optional
//   key line        "%[^#=\n\r]=%[^#\n\r] #%[^\n\r]"  "key = value #comment", "=value" optional
//   other line      "%[^\n\r]"                         kept verbatim
// Anything else (nothing before the line end) is dropped.
void classifyLine(const char* text, LineChain& chain)
{
    if (text[0] == '[') {
        const std::size_t nameLength = std::strcspn(text + 1, "]\n\r");
        if (nameLength > 0) {
            char name[PartRoom];
            char comment[PartRoom] = "";
            cfgCopyText(name, PartRoom, text + 1, nameLength);
            // The rest of the line begins at the "]"; its first "#" opens the comment.
            const char* rest = text + 1 + nameLength;
            const std::size_t restLength = *rest == ']' ? std::strcspn(rest, "\n\r") : 0;
            const char* hash = static_cast<const char*>(std::memchr(rest, '#', restLength));
            if (hash)
                cfgCopyText(comment, PartRoom, hash + 1, restLength - (hash + 1 - rest));
            chain.append(newSectionLine(name, comment));
            return;
        }
    }

    const std::size_t keyPartLength = std::strcspn(text, "#=\n\r");
    if (keyPartLength > 0) {
        char keyPart[PartRoom];
        char key[PartRoom] = "";
        char valuePart[PartRoom] = "";
        char comment[PartRoom] = "";
        cfgCopyText(keyPart, PartRoom, text, keyPartLength);
        // The key is the first word of the key part.
        const char* word = keyPart + std::strspn(keyPart, Whitespace);
        cfgCopyText(key, PartRoom, word, std::strcspn(word, Whitespace));

        const char* p = text + keyPartLength;
        if (*p == '=') {
            ++p;
            const std::size_t valueLength = std::strcspn(p, "#\n\r");
            if (valueLength > 0) {
                cfgCopyText(valuePart, PartRoom, p, valueLength);
                p += valueLength;
                p += std::strspn(p, Whitespace);
                if (*p == '#') {
                    ++p;
                    cfgCopyText(comment, PartRoom, p, std::strcspn(p, "\n\r"));
                }
            }
        }
        // Only the space character is trimmed from the value, on both sides.
        const char* value = valuePart + std::strspn(valuePart, " ");
        std::size_t valueLength = std::strlen(value);
        while (valueLength > 0 && value[valueLength - 1] == ' ')
            --valueLength;
        chain.append(newKeyLine(key, value, valueLength, comment));
        return;
    }

    const std::size_t otherLength = std::strcspn(text, "\n\r");
    if (otherLength > 0)
        chain.append(newOtherLine(text, otherLength));
}

} // namespace

void cfgCopyText(char* field, std::size_t room, const char* text, std::size_t length)
{
    if (room == 0)
        return;
    std::size_t n = 0;
    if (text) {
        while (n < length && n < room - 1 && text[n] != '\0')
            ++n;
        std::memmove(field, text, n); // the text may be the field itself
    }
    field[n] = '\0';
}

ConfigLine* cfgNewLine(int32_t kind, const char* name, std::size_t nameLength, const char* value,
                       std::size_t valueLength, const char* comment, std::size_t commentLength)
{
    auto* node = static_cast<ConfigNode*>(std::calloc(1, sizeof(ConfigNode)));
    if (!node)
        return nullptr;
    ConfigLine* line = &node->line;
    line->kind = kind;
    cfgCopyText(line->name, CfgFieldSize, name, nameLength);
    cfgCopyText(line->value, CfgFieldSize, value, valueLength);
    cfgCopyText(line->comment, CfgFieldSize, comment, commentLength);
    return line;
}

char* cfgKeepText(ConfigLine* line, const char* text, std::size_t length)
{
    if (!line)
        return nullptr;
    void* memory = std::malloc(sizeof(ConfigTextBlock) + length + 1);
    if (!memory)
        return nullptr;
    auto* block = static_cast<ConfigTextBlock*>(memory);
    char* copy = reinterpret_cast<char*>(block + 1);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    auto* node = reinterpret_cast<ConfigNode*>(line);
    block->next = node->texts;
    node->texts = block;
    return copy;
}

char* cfgReadLine(char* buffer, int32_t capacity, FILE* file)
{
    if (!buffer || !file || capacity < 2)
        return nullptr;
    int32_t stored = 0;
    // One lock for the line instead of one per character.
    flockfile(file);
    while (stored < capacity - 1) {
        const int c = getc_unlocked(file);
        if (c == EOF)
            break;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n' || c == '\r')
            break;
    }
    funlockfile(file);
    buffer[stored] = '\0';
    return stored > 0 ? buffer : nullptr;
}

namespace {

// Opens path for reading when it is a regular file. A pipe, a device or a folder reads like a
// file that cannot be opened: opening a pipe would wait for a writer, forever.
std::FILE* openRegularFile(const char* path)
{
    if (!path)
        return nullptr;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "r");
    if (!file)
        close(fd);
    return file;
}

} // namespace

ConfigLine* cfgReadFile(const char* path)
{
    LineChain chain;
    if (std::FILE* file = openRegularFile(path)) {
        char buffer[LineCapacity];
        while (!chain.outOfMemory) {
            std::memset(buffer, 0, sizeof buffer);
            if (!cfgReadLine(buffer, LineCapacity, file))
                break;
            classifyLine(buffer, chain);
        }
        std::fclose(file);
    }
    if (chain.outOfMemory) {
        cfgFreeLines(chain.first);
        chain.first = nullptr;
    }
    if (!chain.first)
        return newOtherLine(DefaultLineText, SIZE_MAX);
    return chain.first;
}

void cfgFreeLines(ConfigLine* lines)
{
    while (lines) {
        ConfigLine* next = lines->next;
        auto* node = reinterpret_cast<ConfigNode*>(lines);
        for (ConfigTextBlock* block = node->texts; block;) {
            ConfigTextBlock* following = block->next;
            std::free(block);
            block = following;
        }
        std::free(node);
        lines = next;
    }
}

ConfigLine* cfgFindLine(ConfigLine* lines, const char* section, const char* key)
{
    if (!lines || !section || !key)
        return nullptr;
    bool inSection = false;
    for (ConfigLine* line = lines; line; line = line->next) {
        if (line->kind == CfgSectionLine)
            inSection = sameText(line->name, section);
        else if (inSection && sameText(line->name, key))
            return line;
    }
    return nullptr;
}

char* cfgFindValue(ConfigLine* lines, const char* section, const char* key)
{
    ConfigLine* line = cfgFindLine(lines, section, key);
    return line ? line->value : nullptr;
}

void cfgSetValue(ConfigLine* lines, const char* section, const char* key, const char* value)
{
    if (!lines || !section || !key || !value)
        return;
    // A value is one line of the file: it ends at a line end, which the file could not hold.
    const std::size_t valueLength = std::strcspn(value, "\n\r");

    bool inSection = false;
    bool sectionSeen = false;
    ConfigLine* line = lines;
    for (;; line = line->next) {
        if (line->kind == CfgSectionLine) {
            inSection = sameText(line->name, section);
            if (inSection) {
                sectionSeen = true;
                if (!line->next || line->next->kind == CfgSectionLine)
                    break; // the new key goes right after this header
            }
        } else if (inSection) {
            if (sameText(line->name, key)) {
                cfgCopyText(line->value, CfgFieldSize, value, valueLength);
                return;
            }
            if (line->next && line->next->kind == CfgSectionLine)
                break; // end of the section's first block
        }
        if (!line->next)
            break;
    }

    // line is where the new lines go after: the end of the section's first block, or the last
    // line of the list.
    if (!sectionSeen) {
        ConfigLine* header = newSectionLine(section, nullptr);
        if (!header)
            return;
        line->next = header;
        line = header;
    }
    ConfigLine* added = newKeyLine(key, value, valueLength, nullptr);
    if (!added)
        return;
    added->next = line->next;
    line->next = added;
}
