// SPDX-License-Identifier: MIT
// Inside the store: how a line is held on the heap. Every ConfigLine the store hands out is the
// first member of a ConfigNode, so a ConfigLine* of a list is also a ConfigNode*. The node carries
// the text blocks that "str" array loads point into; they live and die with the line.
#pragma once

#include <cstddef>

#include "config_line.h"

// One block of kept text; the characters follow the header in the same allocation.
struct ConfigTextBlock
{
    ConfigTextBlock* next;
};

struct ConfigNode
{
    ConfigLine line; // must stay the first member
    ConfigTextBlock* texts;
};

// A new zero-filled line of the given kind. name, value and comment may be null; each is copied
// with at most length characters (SIZE_MAX: the whole text), and never beyond the field's room.
// An empty comment is not stored. Returns nullptr when memory runs out.
ConfigLine* cfgNewLine(int32_t kind, const char* name, std::size_t nameLength, const char* value,
                       std::size_t valueLength, const char* comment, std::size_t commentLength);

// The first key line named key in a block of section, as cfgFindValue finds it; nullptr when
// there is none.
ConfigLine* cfgFindLine(ConfigLine* lines, const char* section, const char* key);

// Copies length characters of text, zero-terminated, into a block owned by line, and returns the
// copy, valid until the list is freed; nullptr when memory runs out.
char* cfgKeepText(ConfigLine* line, const char* text, std::size_t length);

// Copies at most length characters of text into a field of room bytes and terminates it.
void cfgCopyText(char* field, std::size_t room, const char* text, std::size_t length);
