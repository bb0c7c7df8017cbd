// SPDX-License-Identifier: MIT
// The line list: the reader, lookup, insert-or-replace and freeing.
#include "config_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <tuple>

#include "config_node.h"
#include "file_read.h"
#include "qb_result.h"
#include "std_streams.h"

namespace {

// Room of each field: a part of a line that is longer cannot be held without losing text.
constexpr std::size_t kFieldRoom = kCfgFieldSize - 1;

const char* const kDefaultLineText = "# config file";

// The whitespace of "%s" and of a blank in a scan pattern.
const char* const kWhitespace = " \t\n\v\f\r";

bool sameText(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

bool isBlank(const char* text, std::size_t length)
{
    return std::strspn(text, kWhitespace) >= length;
}

// Builds the list as the reader meets its lines.
struct LineChain
{
    ConfigLine* first = nullptr;
    ConfigLine* last = nullptr;
    ConfigArena* arenas = nullptr; // newest first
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
    return cfgNewLine(kCfgOtherLine, text, length, nullptr, 0, nullptr, 0);
}

ConfigLine* newSectionLine(const char* name)
{
    return cfgNewLine(kCfgSectionLine, name, SIZE_MAX, nullptr, 0, nullptr, 0);
}

ConfigLine* newKeyLine(const char* key, const char* value, std::size_t valueLength)
{
    return cfgNewLine(kCfgKeyLine, key, SIZE_MAX, value, valueLength, nullptr, 0);
}

// Ends the field that starts at start and holds length characters of the node's text with a zero
// byte, keeping the character it replaces; an empty field is the text's own final zero byte.
char* cutField(ConfigNode* node, std::size_t start, std::size_t length)
{
    char* text = cfgReadText(node);
    if (length == 0)
        return text + node->readLength;
    const std::size_t end = start + length;
    if (text[end] != '\0' && node->cuts < kCfgCutCount) {
        node->cutAt[node->cuts] = static_cast<uint32_t>(end);
        node->cutByte[node->cuts] = text[end];
        ++node->cuts;
        text[end] = '\0';
    }
    return text + start;
}

// Room of one arena block; a longer line gets a block of its own size.
constexpr std::size_t kArenaRoom = std::size_t(1) << 20;

void freeArenas(ConfigArena* arenas)
{
    while (arenas) {
        ConfigArena* next = arenas->next;
        std::free(arenas);
        arenas = next;
    }
}

// size zero-filled bytes, 8-byte aligned, from the chain's newest block or a new one.
void* arenaTake(ConfigArena** arenas, std::size_t size)
{
    size = (size + 7) & ~std::size_t(7);
    ConfigArena* arena = *arenas;
    if (!arena || arena->room - arena->used < size) {
        const std::size_t room = std::max(size, kArenaRoom);
        arena = static_cast<ConfigArena*>(std::malloc(sizeof(ConfigArena) + room));
        if (!arena)
            return nullptr;
        arena->next = *arenas;
        arena->used = 0;
        arena->room = room;
        *arenas = arena;
    }
    char* memory = reinterpret_cast<char*>(arena + 1) + arena->used;
    arena->used += size;
    std::memset(memory, 0, sizeof(ConfigNode));
    return memory;
}

// A line read from the file: its text as it was, its fields pointing into it, the node taken
// from the chain's arena. *dropped is set for an empty or whitespace-only line, which gives no
// line; *tooLarge for a line that a node cannot hold.
ConfigLine* newReadLine(ConfigArena** arenas, const char* text, std::size_t length, bool* dropped,
                        bool* tooLarge)
{
    *dropped = false;
    *tooLarge = false;
    ConfigSpans spans;
    const int32_t kind = cfgParseLine(text, length, &spans);
    if (kind == kCfgDroppedLine) {
        *dropped = true;
        return nullptr;
    }
    if (length >= UINT32_MAX) {
        *tooLarge = true;
        return nullptr;
    }
    auto* node = static_cast<ConfigNode*>(arenaTake(arenas, sizeof(ConfigNode) + length + 1));
    if (!node)
        return nullptr;
    char* copy = cfgReadText(node);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    node->read = 1;
    node->readLength = static_cast<uint32_t>(length);
    ConfigLine* line = &node->line;
    line->kind = kind;
    line->name = cutField(node, spans.nameStart, spans.nameLength);
    line->value = cutField(node, spans.valueStart, spans.valueLength);
    line->comment = cutField(node, spans.commentStart, spans.commentLength);
    return line;
}

// The value of a key line as a block of kCfgFieldSize bytes that may be written in place.
ConfigExtra* extraOf(ConfigLine* line)
{
    auto* node = reinterpret_cast<ConfigNode*>(line);
    if (!node->extra)
        node->extra = static_cast<ConfigExtra*>(std::calloc(1, sizeof(ConfigExtra)));
    return node->extra;
}

char* ownValue(ConfigLine* line)
{
    ConfigExtra* extra = extraOf(line);
    if (!extra)
        return nullptr;
    if (!extra->ownValue) {
        auto* room = static_cast<char*>(std::malloc(kCfgFieldSize));
        if (!room)
            return nullptr;
        cfgCopyText(room, kCfgFieldSize, line->value, SIZE_MAX);
        extra->ownValue = room;
        line->value = room;
    }
    return extra->ownValue;
}

int32_t otherLine(std::size_t textLength, ConfigSpans* spans)
{
    *spans = ConfigSpans{0, std::min(textLength, kFieldRoom), 0, 0, 0, 0};
    return kCfgOtherLine;
}

// Reads one piece of a line as cfgReadLine does; returns the number of characters stored.
int32_t readPiece(char* buffer, int32_t capacity, FILE* file)
{
    int32_t stored = 0;
    // One lock for the piece instead of one per character.
    const qb::platform::StreamLock lock(file);
    while (stored < capacity - 1) {
        const int c = qb::platform::getCharUnlocked(file);
        if (c == EOF)
            break;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n' || c == '\r')
            break;
    }
    buffer[stored] = '\0';
    return stored;
}

} // namespace

int32_t cfgParseLine(const char* text, std::size_t length, ConfigSpans* spans)
{
    *spans = ConfigSpans{0, 0, 0, 0, 0, 0};
    // The grammar reads a line up to a NUL byte, if it holds one; the text as read keeps it.
    const std::size_t textLength = strnlen(text, length);
    if (isBlank(text, textLength))
        return textLength == length ? kCfgDroppedLine : otherLine(textLength, spans);

    // Section header "[name] #comment", the "]" optional; what follows the "]" stays in the text
    // as read, the comment is what follows its first "#".
    if (text[0] == '[') {
        const std::size_t nameLength = std::strcspn(text + 1, "]");
        if (nameLength > 0) {
            spans->nameStart = 1;
            spans->nameLength = std::min(nameLength, kFieldRoom);
            const char* rest = text + 1 + nameLength;
            const char* hash = *rest == ']' ? std::strchr(rest, '#') : nullptr;
            if (hash) {
                spans->commentStart = static_cast<std::size_t>(hash + 1 - text);
                spans->commentLength = std::min(std::strlen(hash + 1), kFieldRoom);
            }
            return kCfgSectionLine;
        }
    }

    // Key line "key = value #comment": one word before "=" (or before "#" or the end of a line
    // without "="). Anything else is an other line, kept as it is and never found: a comment
    // ("#" or ";", indented or not), several words, no word, a word that begins with "[", or a
    // part longer than its field.
    const std::size_t keyStart = std::strspn(text, kWhitespace);
    if (std::strchr("#;=[", text[keyStart]))
        return otherLine(textLength, spans);
    const std::size_t keyLength = std::strcspn(text + keyStart, " \t\n\v\f\r#=");
    std::size_t p = keyStart + keyLength;
    p += std::strspn(text + p, kWhitespace);
    if ((text[p] != '\0' && text[p] != '=' && text[p] != '#') || keyLength > kFieldRoom)
        return otherLine(textLength, spans);

    std::size_t valueStart = p;
    std::size_t valueLength = 0;
    if (text[p] == '=') {
        ++p;
        const std::size_t partLength = std::strcspn(text + p, "#");
        // Only the space character is trimmed from the value, on both sides.
        valueStart = p;
        valueLength = partLength;
        while (valueLength > 0 && text[valueStart] == ' ') {
            ++valueStart;
            --valueLength;
        }
        while (valueLength > 0 && text[valueStart + valueLength - 1] == ' ')
            --valueLength;
        p += partLength;
    }
    std::size_t commentStart = p;
    std::size_t commentLength = 0;
    if (text[p] == '#') {
        commentStart = p + 1;
        commentLength = std::strlen(text + commentStart);
    }
    if (valueLength > kFieldRoom || commentLength > kFieldRoom)
        return otherLine(textLength, spans);

    *spans = ConfigSpans{keyStart, keyLength, valueStart, valueLength, commentStart, commentLength};
    return kCfgKeyLine;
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
    const auto fieldLength = [](const char* text, std::size_t length) {
        return text ? strnlen(text, std::min(length, kFieldRoom)) : 0;
    };
    const std::size_t n = fieldLength(name, nameLength);
    const std::size_t v = fieldLength(value, valueLength);
    const std::size_t c = fieldLength(comment, commentLength);
    auto* node = static_cast<ConfigNode*>(std::calloc(1, sizeof(ConfigNode) + n + v + c + 3));
    if (!node)
        return nullptr;
    ConfigLine* line = &node->line;
    line->kind = kind;
    char* at = cfgReadText(node);
    for (auto [field, text, length] :
         {std::tuple{&line->name, name, n}, std::tuple{&line->value, value, v},
          std::tuple{&line->comment, comment, c}}) {
        if (length)
            std::memcpy(at, text, length);
        at[length] = '\0';
        *field = at;
        at += length + 1;
    }
    return line;
}

int cfgLineAsRead(const ConfigLine* line, char** scratch, std::size_t* scratchRoom,
                  const char** text, std::size_t* length)
{
    auto* node = reinterpret_cast<ConfigNode*>(const_cast<ConfigLine*>(line));
    if (!node->read)
        return 0;
    const std::size_t readLength = node->readLength;
    if (readLength + 1 > *scratchRoom) {
        std::size_t wanted = *scratchRoom ? *scratchRoom : 1024;
        while (wanted < readLength + 1)
            wanted *= 2;
        auto* grown = static_cast<char*>(std::realloc(*scratch, wanted));
        if (!grown)
            return -1;
        *scratch = grown;
        *scratchRoom = wanted;
    }
    char* restored = *scratch;
    std::memcpy(restored, cfgReadText(node), readLength + 1);
    for (int i = 0; i < node->cuts; ++i)
        restored[node->cutAt[i]] = node->cutByte[i];
    ConfigSpans spans;
    if (cfgParseLine(restored, readLength, &spans) != line->kind)
        return 0;
    // A field is never read past its room, even when something wrote through a found value
    // without a terminating zero.
    const auto same = [restored](const char* field, std::size_t start, std::size_t count) {
        return field && strnlen(field, kCfgFieldSize) == count &&
               std::memcmp(field, restored + start, count) == 0;
    };
    if (!same(line->name, spans.nameStart, spans.nameLength) ||
        !same(line->value, spans.valueStart, spans.valueLength) ||
        !same(line->comment, spans.commentStart, spans.commentLength))
        return 0;
    *text = restored;
    *length = readLength;
    return 1;
}

char* cfgKeepText(ConfigLine* line, const char* text, std::size_t length)
{
    ConfigExtra* extra = line ? extraOf(line) : nullptr;
    if (!extra)
        return nullptr;
    void* memory = std::malloc(sizeof(ConfigTextBlock) + length + 1);
    if (!memory)
        return nullptr;
    auto* block = static_cast<ConfigTextBlock*>(memory);
    char* copy = reinterpret_cast<char*>(block + 1);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    block->next = extra->texts;
    extra->texts = block;
    return copy;
}

char* cfgReadLine(char* buffer, int32_t capacity, FILE* file)
{
    if (!buffer || !file || capacity < 2)
        return nullptr;
    return readPiece(buffer, capacity, file) > 0 ? buffer : nullptr;
}

namespace {

// Size of one read of the file.
constexpr std::size_t kReadBlock = 64 * 1024;

// Turns one physical line into a line of the chain (or drops it).
int32_t takeLine(LineChain* chain, const LineText& line, int32_t* holdsNul)
{
    const char* text = line.data ? line.data : "";
    if (holdsNul && std::memchr(text, '\0', line.length))
        *holdsNul = 1;
    bool dropped = false;
    bool tooLarge = false;
    ConfigLine* read = newReadLine(&chain->arenas, text, line.length, &dropped, &tooLarge);
    if (tooLarge)
        return qb::kResultTooLarge;
    if (dropped)
        return qb::kResultOk;
    chain->append(read);
    return chain->outOfMemory ? qb::kResultNoMemory : qb::kResultOk;
}

// Reads the open file into chain, in blocks; a line ends at every "\n" and "\r" (so "\r\n"
// gives the line and an empty one, which is dropped), and the last one at the end of the file.
// Gives the file's lines, or the reason it could not be read whole.
int32_t readLines(const qb::files::ReadFile& file, LineChain* chain, int32_t* holdsNul)
{
    char* block = static_cast<char*>(std::malloc(kReadBlock));
    if (!block)
        return qb::kResultNoMemory;
    LineText line;
    bool pending = false; // characters of a line not yet taken
    int32_t result = qb::kResultOk;
    for (;;) {
        const int64_t got = qb::files::readFile(file, block, kReadBlock);
        // A read that failed is not the end of the file: what follows was never seen.
        if (got < 0) {
            result = qb::kResultReadError;
            break;
        }
        if (got == 0)
            break;
        const char* p = block;
        const char* end = block + got;
        while (result == qb::kResultOk && p < end) {
            const char* stop = p;
            while (stop < end && *stop != '\n' && *stop != '\r')
                ++stop;
            if (stop > p) {
                if (!line.append(p, static_cast<std::size_t>(stop - p))) {
                    result = qb::kResultNoMemory;
                    break;
                }
                pending = true;
            }
            if (stop == end)
                break;
            if (pending) {
                result = takeLine(chain, line, holdsNul);
                line.length = 0;
                pending = false;
            }
            p = stop + 1;
        }
        if (result != qb::kResultOk)
            break;
    }
    if (result == qb::kResultOk && pending)
        result = takeLine(chain, line, holdsNul);
    std::free(block);
    return result;
}

} // namespace

int32_t cfgReadFileResult(const char* path, ConfigLine** lines, int32_t* holdsNul)
{
    *lines = nullptr;
    if (holdsNul)
        *holdsNul = 0;
    LineChain chain;
    int32_t result = qb::kResultOk;
    // A pipe, a device or a folder reads like a file that cannot be opened: opening a pipe would
    // wait for a writer, forever. A file that is not there reads as an empty one.
    qb::files::ReadFile file;
    const int32_t kind = qb::files::openReadFile(path, &file);
    if (kind == qb::files::kFileRegular) {
        result = readLines(file, &chain, holdsNul);
        qb::files::closeReadFile(&file);
    } else if (kind != qb::files::kFileMissing) {
        result = qb::kResultReadError;
    }
    // The first line owns the blocks its list's nodes live in.
    if (result == qb::kResultOk && chain.first) {
        ConfigExtra* extra = extraOf(chain.first);
        if (extra)
            extra->arenas = chain.arenas;
        else
            result = qb::kResultNoMemory;
    }
    if (result != qb::kResultOk) {
        freeArenas(chain.arenas);
        return result;
    }
    *lines = chain.first ? chain.first : newOtherLine(kDefaultLineText, SIZE_MAX);
    if (!*lines) {
        freeArenas(chain.arenas);
        return qb::kResultNoMemory;
    }
    return qb::kResultOk;
}

ConfigLine* cfgReadFileChecked(const char* path, int32_t* holdsNul)
{
    ConfigLine* lines = nullptr;
    if (cfgReadFileResult(path, &lines, holdsNul) != qb::kResultOk)
        return newOtherLine(kDefaultLineText, SIZE_MAX);
    return lines;
}

ConfigLine* cfgReadFile(const char* path)
{
    return cfgReadFileChecked(path, nullptr);
}

void cfgFreeLines(ConfigLine* lines)
{
    // The blocks of the read lines go last, after every line that lives in them.
    ConfigArena* arenas = nullptr;
    while (lines) {
        ConfigLine* next = lines->next;
        auto* node = reinterpret_cast<ConfigNode*>(lines);
        if (ConfigExtra* extra = node->extra) {
            for (ConfigTextBlock* block = extra->texts; block;) {
                ConfigTextBlock* following = block->next;
                std::free(block);
                block = following;
            }
            std::free(extra->ownValue);
            if (extra->arenas)
                arenas = extra->arenas;
            std::free(extra);
        }
        if (!node->read)
            std::free(node);
        lines = next;
    }
    freeArenas(arenas);
}

ConfigLine* cfgFindLine(ConfigLine* lines, const char* section, const char* key)
{
    if (!lines || !section || !key)
        return nullptr;
    bool inSection = false;
    for (ConfigLine* line = lines; line; line = line->next) {
        if (line->kind == kCfgSectionLine)
            inSection = sameText(line->name, section);
        else if (inSection && line->kind == kCfgKeyLine && sameText(line->name, key))
            return line;
    }
    return nullptr;
}

char* cfgFindValue(ConfigLine* lines, const char* section, const char* key)
{
    ConfigLine* line = cfgFindLine(lines, section, key);
    return line ? ownValue(line) : nullptr;
}

int32_t cfgSetValueResult(ConfigLine* lines, const char* section, const char* key,
                          const char* value)
{
    if (!lines || !section || !key || !value)
        return qb::kResultFailed;
    // A value is one line of the file: it ends at a line end, which the file could not hold.
    const std::size_t valueLength = std::strcspn(value, "\n\r");

    bool inSection = false;
    bool sectionSeen = false;
    ConfigLine* line = lines;
    for (;; line = line->next) {
        if (line->kind == kCfgSectionLine) {
            inSection = sameText(line->name, section);
            if (inSection) {
                sectionSeen = true;
                if (!line->next || line->next->kind == kCfgSectionLine)
                    break; // the new key goes right after this header
            }
        } else if (inSection) {
            // Only a key line holds a value; a comment or other line of the same text is kept.
            if (line->kind == kCfgKeyLine && sameText(line->name, key)) {
                char* room = ownValue(line);
                if (!room)
                    return qb::kResultNoMemory;
                cfgCopyText(room, kCfgFieldSize, value, valueLength);
                return qb::kResultOk;
            }
            if (line->next && line->next->kind == kCfgSectionLine)
                break; // end of the section's first block
        }
        if (!line->next)
            break;
    }

    // line is where the new lines go after: the end of the section's first block, or the last
    // line of the list.
    ConfigLine* added = newKeyLine(key, value, valueLength);
    ConfigLine* header = sectionSeen || !added ? nullptr : newSectionLine(section);
    if (!added || (!sectionSeen && !header)) {
        cfgFreeLines(added);
        return qb::kResultNoMemory;
    }
    if (header) {
        line->next = header;
        line = header;
    }
    added->next = line->next;
    line->next = added;
    return qb::kResultOk;
}

void cfgSetValue(ConfigLine* lines, const char* section, const char* key, const char* value)
{
    cfgSetValueResult(lines, section, key, value);
}
