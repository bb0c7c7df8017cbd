// SPDX-License-Identifier: MIT
// Inside the store: how a line is held on the heap. Every ConfigLine the store hands out is the
// first member of a ConfigNode, so a ConfigLine* of a list is also a ConfigNode*. The node carries
// the line as it was read, which the writer gives back unchanged while the line's fields still
// say what was read, and the text blocks that "str" array loads point into; both live and die
// with the line.
#pragma once

#include <cstddef>

#include "config/config_line.h"

// One block of kept text; the characters follow the header in the same allocation.
struct ConfigTextBlock
{
    ConfigTextBlock* next;
};

struct ConfigNode
{
    ConfigLine line; // must stay the first member
    ConfigTextBlock* texts;
    // The physical line as read, without its line end, in the same allocation as the node (it
    // may hold any number of characters, NUL bytes too); nullptr for a line the store made.
    char* readText;
    std::size_t readLength;
};

// A new zero-filled line of the given kind. name, value and comment may be null; each is copied
// with at most length characters (SIZE_MAX: the whole text), and never beyond the field's room.
// An empty comment is not stored. Returns nullptr when memory runs out.
ConfigLine* cfgNewLine(int32_t kind, const char* name, std::size_t nameLength, const char* value,
                       std::size_t valueLength, const char* comment, std::size_t commentLength);

// What the line grammar makes of one physical line (without its line end): CfgSectionLine,
// CfgKeyLine or CfgOtherLine with the fields filled in, or CfgDroppedLine for an empty or
// whitespace-only line. fields->next is left alone.
constexpr int32_t CfgDroppedLine = -2;
int32_t cfgParseLine(const char* text, std::size_t length, ConfigLine* fields);

// The first key line named key in a block of section, as cfgFindValue finds it; nullptr when
// there is none.
ConfigLine* cfgFindLine(ConfigLine* lines, const char* section, const char* key);

// Copies length characters of text, zero-terminated, into a block owned by line, and returns the
// copy, valid until the list is freed; nullptr when memory runs out.
char* cfgKeepText(ConfigLine* line, const char* text, std::size_t length);

// Copies at most length characters of text into a field of room bytes and terminates it.
void cfgCopyText(char* field, std::size_t room, const char* text, std::size_t length);
