// SPDX-License-Identifier: MIT
// The line list: the reader, lookup, insert-or-replace and freeing.
#include "config/config_line.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config_node.h"

namespace {

// Capacity of the reader's line buffer: a physical line is read in pieces of up to 511 characters,
// which are joined into the whole line before it is classified.
constexpr int32_t LineCapacity = 512;

// Room of each field: a part of a line that is longer cannot be held without losing text.
constexpr std::size_t FieldRoom = CfgFieldSize - 1;

const char* const DefaultLineText = "# config file";

// The whitespace of "%s" and of a blank in a scan pattern.
const char* const Whitespace = " \t\n\v\f\r";

bool sameText(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

bool isBlank(const char* text, std::size_t length)
{
    return std::strspn(text, Whitespace) >= length;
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

// One physical line, grown piece by piece.
struct LineText
{
    char* data = nullptr;
    std::size_t length = 0;
    std::size_t room = 0;

    ~LineText() { std::free(data); }

    bool append(const char* text, std::size_t count)
    {
        if (length + count + 1 > room) {
            std::size_t wanted = room ? room : 1024;
            while (wanted < length + count + 1)
                wanted *= 2;
            auto* grown = static_cast<char*>(std::realloc(data, wanted));
            if (!grown)
                return false;
            data = grown;
            room = wanted;
        }
        std::memcpy(data + length, text, count);
        length += count;
        data[length] = '\0';
        return true;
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

// A line read from the file: its fields as the grammar reads them and the text as it was.
// *dropped is set for an empty or whitespace-only line, which gives no line.
ConfigLine* newReadLine(const char* text, std::size_t length, bool* dropped)
{
    *dropped = false;
    auto* node = static_cast<ConfigNode*>(std::calloc(1, sizeof(ConfigNode) + length + 1));
    if (!node)
        return nullptr;
    ConfigLine* line = &node->line;
    if (cfgParseLine(text, length, line) == CfgDroppedLine) {
        std::free(node);
        *dropped = true;
        return nullptr;
    }
    node->readText = reinterpret_cast<char*>(node + 1);
    std::memcpy(node->readText, text, length);
    node->readLength = length;
    return line;
}

int32_t otherLine(const char* text, ConfigLine* fields)
{
    fields->kind = CfgOtherLine;
    cfgCopyText(fields->name, CfgFieldSize, text, SIZE_MAX);
    return CfgOtherLine;
}

// Reads one piece of a line as cfgReadLine does; returns the number of characters stored.
int32_t readPiece(char* buffer, int32_t capacity, FILE* file)
{
    int32_t stored = 0;
    // One lock for the piece instead of one per character.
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
    return stored;
}

} // namespace

int32_t cfgParseLine(const char* text, std::size_t length, ConfigLine* fields)
{
    fields->kind = CfgOtherLine;
    fields->name[0] = fields->value[0] = fields->comment[0] = '\0';
    // The grammar reads a line up to a NUL byte, if it holds one; the text as read keeps it.
    const std::size_t textLength = strnlen(text, length);
    if (isBlank(text, textLength))
        return textLength == length ? CfgDroppedLine : otherLine(text, fields);

    // Section header "[name] #comment", the "]" optional; what follows the "]" stays in the text
    // as read, the comment is what follows its first "#".
    if (text[0] == '[') {
        const std::size_t nameLength = std::strcspn(text + 1, "]");
        if (nameLength > 0) {
            fields->kind = CfgSectionLine;
            cfgCopyText(fields->name, CfgFieldSize, text + 1, nameLength);
            const char* rest = text + 1 + nameLength;
            const char* hash = *rest == ']' ? std::strchr(rest, '#') : nullptr;
            if (hash)
                cfgCopyText(fields->comment, CfgFieldSize, hash + 1, SIZE_MAX);
            return CfgSectionLine;
        }
    }

    // Key line "key = value #comment": one word before "=" (or before "#" or the end of a line
    // without "="). Anything else is an other line, kept as it is and never found: a comment
    // ("#" or ";", indented or not), several words, no word, a word that begins with "[", or a
    // part longer than its field.
    const std::size_t keyStart = std::strspn(text, Whitespace);
    if (std::strchr("#;=[", text[keyStart]))
        return otherLine(text, fields);
    const std::size_t keyLength = std::strcspn(text + keyStart, " \t\n\v\f\r#=");
    std::size_t p = keyStart + keyLength;
    p += std::strspn(text + p, Whitespace);
    if ((text[p] != '\0' && text[p] != '=' && text[p] != '#') || keyLength > FieldRoom)
        return otherLine(text, fields);

    const char* value = "";
    std::size_t valueLength = 0;
    if (text[p] == '=') {
        ++p;
        const std::size_t partLength = std::strcspn(text + p, "#");
        // Only the space character is trimmed from the value, on both sides.
        value = text + p;
        valueLength = partLength;
        while (valueLength > 0 && *value == ' ') {
            ++value;
            --valueLength;
        }
        while (valueLength > 0 && value[valueLength - 1] == ' ')
            --valueLength;
        p += partLength;
    }
    const char* comment = "";
    if (text[p] == '#')
        comment = text + p + 1;
    if (valueLength > FieldRoom || std::strlen(comment) > FieldRoom)
        return otherLine(text, fields);

    fields->kind = CfgKeyLine;
    cfgCopyText(fields->name, CfgFieldSize, text + keyStart, keyLength);
    cfgCopyText(fields->value, CfgFieldSize, value, valueLength);
    cfgCopyText(fields->comment, CfgFieldSize, comment, SIZE_MAX);
    return CfgKeyLine;
}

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
    return readPiece(buffer, capacity, file) > 0 ? buffer : nullptr;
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

ConfigLine* cfgReadFileChecked(const char* path, int32_t* holdsNul)
{
    if (holdsNul)
        *holdsNul = 0;
    LineChain chain;
    if (std::FILE* file = openRegularFile(path)) {
        char piece[LineCapacity];
        LineText line;
        while (!chain.outOfMemory) {
            // Join the pieces of one physical line; its line end is not kept.
            line.length = 0;
            bool any = false;
            bool ended = false;
            while (!ended) {
                const int32_t stored = readPiece(piece, LineCapacity, file);
                if (stored == 0)
                    break;
                any = true;
                ended = piece[stored - 1] == '\n' || piece[stored - 1] == '\r';
                if (!line.append(piece, static_cast<std::size_t>(stored - (ended ? 1 : 0)))) {
                    chain.outOfMemory = true;
                    break;
                }
            }
            if (!any || chain.outOfMemory)
                break;
            const char* text = line.data ? line.data : "";
            if (holdsNul && std::memchr(text, '\0', line.length))
                *holdsNul = 1;
            bool dropped = false;
            ConfigLine* read = newReadLine(text, line.length, &dropped);
            if (!dropped)
                chain.append(read);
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

ConfigLine* cfgReadFile(const char* path)
{
    return cfgReadFileChecked(path, nullptr);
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
