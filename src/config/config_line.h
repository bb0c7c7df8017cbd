// SPDX-License-Identifier: MIT
// The configuration file store: a sectioned text file held in memory as a singly linked list of
// its lines, in file order. Reading, changing some values and writing back keeps every section,
// key, comment and unrecognised line in its place.
//
// File format: "[Section] #comment", "key = value #comment", anything else kept verbatim.
#pragma once

#include <cstdint>
#include <cstdio>

// Kinds of ConfigLine.
constexpr int32_t CfgOtherLine = -1;
constexpr int32_t CfgSectionLine = 0;
constexpr int32_t CfgKeyLine = 1;

// Room of each text field: 511 characters and a zero byte.
constexpr int32_t CfgFieldSize = 512;

struct ConfigLine {
    int32_t kind;               // CfgOtherLine, CfgSectionLine or CfgKeyLine
    char name[CfgFieldSize];    // section name, key, or the whole text of an other line
    char value[CfgFieldSize];   // key line: the value text
    char comment[CfgFieldSize]; // section header and key line: the text after "#"
    ConfigLine* next;
};

// Reads one line of at most capacity - 1 characters, keeping its line end ("\n" or "\r"), into
// buffer. Returns buffer, or nullptr when the file ended before any character.
char* cfgReadLine(char* buffer, int32_t capacity, FILE* file);

// Reads a file into a new list; never returns nullptr. A file that cannot be read, or that holds
// no line, gives the one-line list "# config file".
ConfigLine* cfgReadFile(const char* path);

// Writes the list to path and frees the list, whatever happens. Key lines are written
// "%-31s = %s" with aligned set, "%s=%s" otherwise. The file is replaced atomically: a temporary
// file beside the target is written, flushed and renamed over it (keeping the target's
// permission bits; a symbolic link's target is replaced, the link stays). Returns 0 when the file
// was written, 1 when it could not be, in which case an existing file is left byte-identical.
int32_t cfgWriteFile(ConfigLine* lines, const char* path, int32_t aligned);

// Frees every line of the list; nothing for nullptr.
void cfgFreeLines(ConfigLine* lines);

// The value field of the first key line named key in a block of section (both compared without
// regard to ASCII case), writable in place; nullptr when there is none.
char* cfgFindValue(ConfigLine* lines, const char* section, const char* key);

// Replaces the value of key in section, or adds the key at the end of the section's first block,
// or adds the section with the key at the end of the list. A value longer than 511 characters
// is cut there.
void cfgSetValue(ConfigLine* lines, const char* section, const char* key, const char* value);
