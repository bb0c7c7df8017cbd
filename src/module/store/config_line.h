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
constexpr int32_t kCfgOtherLine = -1;
constexpr int32_t kCfgSectionLine = 0;
constexpr int32_t kCfgKeyLine = 1;

// Room of each text field: 511 characters and a zero byte.
constexpr int32_t kCfgFieldSize = 512;

// A list is made only by the store (cfgReadFile, cfgSetValue), which keeps some bookkeeping
// beside each line; it is freed only by cfgFreeLines or cfgWriteFile. Each field points to a
// zero-terminated text of at most 511 characters held with the line (a line costs its own text,
// not a fixed room): change a value only through cfgSetValue or the text cfgFindValue returns.
struct ConfigLine
{
    int32_t kind;  // kCfgOtherLine, kCfgSectionLine or kCfgKeyLine
    char* name;    // section name, key, or the whole text of an other line
    char* value;   // key line: the value text; "" otherwise
    char* comment; // section header and key line: the text after "#"; "" otherwise
    ConfigLine* next;
};

// Reads one line of at most capacity - 1 characters, keeping its line end ("\n" or "\r"), into
// buffer. Returns buffer, or nullptr when the file ended before any character (and for a null
// buffer or file or a capacity below 2). A read error ends the line as the end of the file does;
// ferror(file) tells the two apart, and a caller must ask it before taking nullptr as the end. A
// "\r\n" pair gives the line with its "\r", then a line holding the "\n" alone, which the reader
// drops.
char* cfgReadLine(char* buffer, int32_t capacity, FILE* file);

// Reads a file into a new list. A file that cannot be read, or that holds no line, gives the
// one-line list "# config file"; so does running out of memory while reading. Returns nullptr only
// when not even that line can be allocated. Lines end at "\n", "\r" or "\r\n" alike; each
// physical line is read whole, however long, and kept as it was read beside its fields.
//
// Each line is classified in this order:
//   empty or whitespace only
//                      dropped
//   "[name" ...        section header; the name runs to the first "]" or the line end, the
//                      comment is what follows the first "#" after the "]"
//   key ["=" value] ["#" comment]
//                      key line when the part before "=" (or "#") is one word that does not begin
//                      with "[", ";" or "#"; the value loses its leading and trailing spaces; the
//                      key, the value and the comment hold at most 511 characters each
//   anything else      other line (comments, indented ones too, "; comments", lines of several
//                      words, "=..." lines, longer parts): kept as read, never found or set
// A line that holds a NUL byte is read up to it (an all-blank start makes it an other line).
ConfigLine* cfgReadFile(const char* path);

// cfgReadFile that also tells, in *holdsNul when not null, whether the file held a NUL byte. Such
// a file is not a text file, and a save must not replace it.
ConfigLine* cfgReadFileChecked(const char* path, int32_t* holdsNul);

// The reader for a save, which must tell a file it read whole from one it could not: *lines gets
// the list as cfgReadFile makes it (the one-line list for a missing file), or nullptr on any
// failure. Returns qb::kResultOk (also for a missing file), qb::kResultReadError (the file is
// there but could not be opened or read to its end), qb::kResultNoMemory, or qb::kResultTooLarge
// (a line longer than 4 GiB). *holdsNul as for cfgReadFileChecked.
int32_t cfgReadFileResult(const char* path, ConfigLine** lines, int32_t* holdsNul);

// Writes the list to path and frees the list, whatever happens. A line that was read and whose
// fields still say what was read is written as it was read (a section header after an empty
// line); the others, lines that a set changed or added, are formatted: section headers
// "\n[%s]", key lines "%-31s = %s" with aligned set, "%s=%s" otherwise, then " #%s" for a
// comment; other lines as they are. Every line ends with "\n". The file is replaced atomically:
// the text goes to an unnamed temporary file in the target's folder (O_TMPFILE; a named one
// where the file system has none), is flushed and synced, gets the name ".<name>.<pid>.XXXXXX"
// only right before it is renamed over the target (a new target is linked directly under its
// name), and such names of processes that are gone (a save killed in between) are removed first;
// keeping the target's permission bits, POSIX ACL, user.* extended attributes and, where allowed,
// its owner and group (else at least the group, for a member of it); a new file gets 0666 under
// the umask; a symbolic link's target is replaced, the link stays. Every step works relative to
// the target's open folder, so any path whose folder opens works. A file-size limit makes the
// save fail instead of raising SIGXFSZ. Returns 0 when the file was written, 1 when it could not
// be (also for a null list or path, for a target that is a folder or not a regular file, and for
// a file that may not be written, such as one of mode 0444), in which case an existing file is
// left byte-identical and no temporary file remains.
int32_t cfgWriteFile(ConfigLine* lines, const char* path, int32_t aligned);

// Frees every line of the list; nothing for nullptr.
void cfgFreeLines(ConfigLine* lines);

// The value field of the first key line named key in a block of section (both compared without
// regard to ASCII case), writable in place with room for 511 characters; nullptr when there is
// none (or memory for that room runs out). Comment lines and other lines are never found.
char* cfgFindValue(ConfigLine* lines, const char* section, const char* key);

// Replaces the value of key in section, or adds the key at the end of the section's first block
// (after its last line of any kind), or adds the section with the key at the end of the list. A
// value ends at its first line end (a file line cannot hold one) and is cut at 511 characters; a
// replaced value keeps its line's comment. Comment lines and other lines are never replaced.
// Nothing happens when any argument is null, or when memory runs out (cfgSetValueResult says).
void cfgSetValue(ConfigLine* lines, const char* section, const char* key, const char* value);

// cfgSetValue with a result: qb::kResultOk, qb::kResultFailed for a null argument,
// qb::kResultNoMemory when the value could not be stored (the list is unchanged then).
int32_t cfgSetValueResult(ConfigLine* lines, const char* section, const char* key,
                          const char* value);
