// SPDX-License-Identifier: MIT
// Inside the store: how a line is held on the heap. Every ConfigLine the store hands out is the
// first member of a ConfigNode, so a ConfigLine* of a list is also a ConfigNode*.
//
// A line read from a file is one allocation: the node, then the physical line as read (without
// its line end, NUL bytes and all) and a zero byte. Its fields point into that text: after each
// field the character that follows it in the line is replaced by a zero byte and kept in cutByte,
// so the fields cost nothing beyond the text, and the writer puts the characters back to give the
// line as it was read while its fields still say what was read. A line the store makes holds
// its fields, each zero-terminated, after the node instead. The few lines that need more keep it
// in their ConfigExtra: a value that a set replaced or that cfgFindValue handed out for writing
// (ownValue, a block of kCfgFieldSize bytes) and the text blocks that "str" array loads point into.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config_line.h"

// One block of kept text; the characters follow the header in the same allocation.
struct ConfigTextBlock
{
    ConfigTextBlock* next;
};

// Fields of a read line end at most at two places inside its text (after the name, after the
// value); a comment runs to the end of the text.
constexpr int kCfgCutCount = 2;

// The blocks that the reader takes the nodes of read lines from, a few of them for a whole file
// instead of one allocation per line; the first line of the list owns them.
struct ConfigArena
{
    ConfigArena* next;
    std::size_t used;
    std::size_t room; // bytes after the header
};

// What only some lines need, made when first needed.
struct ConfigExtra
{
    ConfigTextBlock* texts;
    char* ownValue;      // kCfgFieldSize bytes, or nullptr
    ConfigArena* arenas; // the first line of a list that the reader made: the nodes' blocks
};

struct ConfigNode
{
    ConfigLine line;     // must stay the first member
    ConfigExtra* extra;  // nullptr until needed
    uint32_t readLength; // length of the text as read; the text follows the node
    uint32_t cutAt[kCfgCutCount];
    char cutByte[kCfgCutCount];
    uint8_t cuts; // how many of cutAt are in use
    uint8_t read; // 1 when the line was read from a file: its text follows the node, and the
                  // node lives in a ConfigArena of the list
};

// The text as read of a read line (cut at its fields' ends; see above).
inline char* cfgReadText(ConfigNode* node)
{
    return reinterpret_cast<char*>(node + 1);
}

// Where the grammar finds the fields of one physical line: offsets and lengths into its text.
struct ConfigSpans
{
    std::size_t nameStart, nameLength;
    std::size_t valueStart, valueLength;
    std::size_t commentStart, commentLength;
};

// A new line of the given kind. name, value and comment may be null; each is copied with at most
// length characters (SIZE_MAX: the whole text), and never beyond 511. An empty comment is not
// stored. Returns nullptr when memory runs out.
ConfigLine* cfgNewLine(int32_t kind, const char* name, std::size_t nameLength, const char* value,
                       std::size_t valueLength, const char* comment, std::size_t commentLength);

// What the line grammar makes of one physical line (without its line end): kCfgSectionLine,
// kCfgKeyLine or kCfgOtherLine with the spans of its fields (each at most 511 characters), or
// kCfgDroppedLine for an empty or whitespace-only line.
constexpr int32_t kCfgDroppedLine = -2;
int32_t cfgParseLine(const char* text, std::size_t length, ConfigSpans* spans);

// The first key line named key in a block of section, as cfgFindValue finds it; nullptr when
// there is none. Comment lines and other lines are never found.
ConfigLine* cfgFindLine(ConfigLine* lines, const char* section, const char* key);

// Copies length characters of text, zero-terminated, into a block owned by line, and returns the
// copy, valid until the list is freed; nullptr when memory runs out.
char* cfgKeepText(ConfigLine* line, const char* text, std::size_t length);

// Copies at most length characters of text into a field of room bytes and terminates it.
void cfgCopyText(char* field, std::size_t room, const char* text, std::size_t length);

// Whether the line is written as it was read: it was read, and its fields still say what the
// grammar makes of that text. When so, *text and *length give the text as read, restored into
// scratch (grown as needed; the caller frees *scratch). Returns -1 when memory runs out.
int cfgLineAsRead(const ConfigLine* line, char** scratch, std::size_t* scratchRoom,
                  const char** text, std::size_t* length);
