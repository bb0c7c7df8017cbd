// SPDX-License-Identifier: MIT
// Typed value access on top of the line list: moves a value between a program variable and the
// value text of a key, in the direction of the mode word ("load" or "save").
#pragma once

#include <cstdint>

#include "config_line.h"

// Type words: "byte", "uint8", "int8", "short", "uint16", "int16", "uint32", "int32", "int",
// "int64", "dbl", "str"; mode words "load" and "save" (both compared exactly).
//
// With count null, data points to one scalar of the type; a null data stores and loads nothing.
// With count given, data points to an array: "save" writes *count elements as "{a,b,c}" (nothing
// for a count below 1 or null data; when the text would pass the value's 511 characters, it keeps
// the whole elements that fit). "load" splits the text between "{" and "}" at runs of blanks and
// commas; a positive *count on input is the capacity of the caller's array, and at most that many
// elements are stored; a *count of 0 or less means no limit is known and every element found is
// stored. *count receives the number of elements taken (also when data is null or the type word is
// unknown, in which case nothing is stored).
//
// Integer words: base 16 after "0x"/"0X", else base 10, limited to the signed 32-bit range, then
// the low bits of the element width. "int64" is written and read with all its digits. "dbl" is
// written "%.10f" and read with the C locale's decimal point, whatever the process locale.
// "str" loads a pointer: a scalar points to the value text in the list, array elements point to
// copies kept with the list; both stay valid until the list is freed.
//
// Returns 1 for a mode word other than "load"/"save", for a null list, section or key, on
// "load" when the key is missing (data and count unchanged), when memory for "str" elements
// runs out, and on "save" when memory for the value runs out (the list is unchanged then); 0
// otherwise, also for unknown type words (a scalar "save" then stores an empty value, an array
// "save" stores nothing) and for malformed numbers or arrays.
int32_t cfgValue(ConfigLine* lines, const char* mode, const char* section, const char* key,
                 const char* type, void* data, int32_t* count);
