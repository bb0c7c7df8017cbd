// SPDX-License-Identifier: MIT
// Typed value access on top of the line list: moves a value between a program variable and the
// value text of a key, in the direction of the mode word ("load" or "save").
#pragma once

#include <cstdint>

#include "config/config_line.h"

// Type words: "byte", "uint8", "int8", "short", "uint16", "int16", "uint32", "int32", "int",
// "int64", "dbl", "str". With count null, data points to one scalar; with count given, "save"
// writes count elements of the array at data as "{a,b,c}" and "load" stores every element found
// at data and their number in *count.
// Returns 1 for a mode word other than "load"/"save" and, on "load", when the key is missing
// (data and count unchanged); 0 otherwise.
int32_t cfgValue(ConfigLine* lines, const char* mode, const char* section, const char* key,
                 const char* type, void* data, int32_t* count);
