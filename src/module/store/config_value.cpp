// SPDX-License-Identifier: MIT
// Typed values: conversion between program variables and value texts.
#include "config_value.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "c_locale.h"
#include "config_node.h"

namespace {

enum class Element { None, UInt8, Int8, Int16, UInt16, UInt32, Int32, Int64, Double, Text };

struct TypeWord
{
    const char* word;
    Element element;
};

constexpr TypeWord kTypeWords[] = {
    {"byte", Element::UInt8},    {"uint8", Element::UInt8},   {"int8", Element::Int8},
    {"short", Element::Int16},   {"uint16", Element::UInt16}, {"int16", Element::Int16},
    {"uint32", Element::UInt32}, {"int32", Element::Int32},   {"int", Element::Int32},
    {"int64", Element::Int64},   {"dbl", Element::Double},    {"str", Element::Text},
};

Element elementOf(const char* type)
{
    if (type) {
        for (const TypeWord& t : kTypeWords) {
            if (std::strcmp(type, t.word) == 0)
                return t.element;
        }
    }
    return Element::None;
}

template <typename T> T elementAt(const void* data, std::size_t index)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(data) + index * sizeof(T), sizeof(T));
    return value;
}

template <typename T> void storeAt(void* data, std::size_t index, T value)
{
    std::memcpy(static_cast<char*>(data) + index * sizeof(T), &value, sizeof(T));
}

// Formats element index of data into out, as snprintf does (cut at room - 1); returns the
// length of the whole text, or -1.
int formatElement(char* out, std::size_t room, Element element, const void* data, std::size_t index)
{
    switch (element) {
    case Element::UInt8:
        return std::snprintf(out, room, "%u", unsigned{elementAt<uint8_t>(data, index)});
    case Element::Int8:
        return std::snprintf(out, room, "%i", int{elementAt<int8_t>(data, index)});
    case Element::Int16:
        return std::snprintf(out, room, "%i", int{elementAt<int16_t>(data, index)});
    case Element::UInt16:
        return std::snprintf(out, room, "%u", unsigned{elementAt<uint16_t>(data, index)});
    case Element::UInt32:
        return std::snprintf(out, room, "%" PRIu32, elementAt<uint32_t>(data, index));
    case Element::Int32:
        return std::snprintf(out, room, "%" PRIi32, elementAt<int32_t>(data, index));
    case Element::Int64:
        // Every digit is written: a 64-bit value read back is the value saved.
        return std::snprintf(out, room, "%" PRIi64, elementAt<int64_t>(data, index));
    case Element::Double:
        // In the C locale, whatever locale the host runs in, so that a file reads the same
        // everywhere and a decimal comma never splits an array element.
        return qb::platform::formatDoubleC(out, room, "%.10f", elementAt<double>(data, index));
    case Element::Text: {
        const char* text = elementAt<const char*>(data, index);
        return std::snprintf(out, room, "%s", text ? text : "");
    }
    case Element::None:
        break;
    }
    return -1;
}

// The integer conversion: base 16 after a leading "0x" or "0X", else base 10, as strtol does,
// limited to the signed 32-bit range.
int32_t toInt32(const char* text)
{
    const int base = text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 16 : 10;
    const long long value = std::strtoll(text, nullptr, base);
    if (value < INT32_MIN)
        return INT32_MIN;
    if (value > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// The 64-bit conversion: hexadecimal digits after a leading "0x" or "0X", taken as the value's
// 64 bits (more than 64 bits of digits give all bits set), or else a decimal integer as strtoll
// reads it, limited to the 64-bit range. Conversion stops at the first character that is not a
// digit; no digits give 0.
int64_t toInt64(const char* text)
{
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint64_t value = 0;
        for (const char* p = text + 2;; ++p) {
            unsigned digit;
            if (*p >= '0' && *p <= '9')
                digit = static_cast<unsigned>(*p - '0');
            else if (*p >= 'a' && *p <= 'f')
                digit = static_cast<unsigned>(*p - 'a' + 10);
            else if (*p >= 'A' && *p <= 'F')
                digit = static_cast<unsigned>(*p - 'A' + 10);
            else
                break;
            if (value > (UINT64_MAX >> 4))
                return -1;
            value = (value << 4) | digit;
        }
        int64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
}

double toDouble(const char* text)
{
    return qb::platform::parseDoubleC(text);
}

// Converts text by the element type and stores it as element index of data. Text elements store
// the text's own address.
void storeElement(void* data, std::size_t index, Element element, char* text)
{
    switch (element) {
    case Element::UInt8:
    case Element::Int8:
        storeAt(data, index, static_cast<uint8_t>(static_cast<uint32_t>(toInt32(text))));
        break;
    case Element::Int16:
    case Element::UInt16:
        storeAt(data, index, static_cast<uint16_t>(static_cast<uint32_t>(toInt32(text))));
        break;
    case Element::UInt32:
    case Element::Int32:
        storeAt(data, index, static_cast<uint32_t>(toInt32(text)));
        break;
    case Element::Int64:
        storeAt(data, index, toInt64(text));
        break;
    case Element::Double:
        storeAt(data, index, toDouble(text));
        break;
    case Element::Text:
        storeAt(data, index, text);
        break;
    case Element::None:
        break;
    }
}

int32_t saveScalar(ConfigLine* lines, const char* section, const char* key, Element element,
                   const void* data)
{
    if (!data)
        return 0;
    char text[kCfgFieldSize] = "";
    if (element == Element::Text) {
        // A "str" scalar is saved from the zero-terminated text that data points to (unlike an
        // array, whose data is an array of text pointers, and unlike a load, which stores a
        // pointer); cut at the value's room.
        std::snprintf(text, sizeof text, "%s", static_cast<const char*>(data));
    } else if (element != Element::None && formatElement(text, sizeof text, element, data, 0) < 0) {
        text[0] = '\0';
    }
    return cfgSetValueResult(lines, section, key, text) == 0 ? 0 : 1;
}

int32_t saveArray(ConfigLine* lines, const char* section, const char* key, Element element,
                  const void* data, int32_t count)
{
    if (count < 1 || !data || element == Element::None)
        return 0;
    // "{a,b,c}" within the value's room; when the elements do not all fit, the text keeps
    // the whole elements that do.
    char text[kCfgFieldSize];
    std::size_t length = 0;
    text[length++] = '{';
    for (int32_t i = 0; i < count; ++i) {
        char item[kCfgFieldSize];
        const int itemLength =
            formatElement(item, sizeof item, element, data, static_cast<std::size_t>(i));
        if (itemLength < 0)
            return 0;
        const std::size_t separator = i > 0 ? 1 : 0;
        // Room for the separator, the element and the closing "}" before the zero byte.
        if (length + separator + static_cast<std::size_t>(itemLength) + 1 > kCfgFieldSize - 1)
            break;
        if (separator)
            text[length++] = ',';
        std::memcpy(text + length, item, static_cast<std::size_t>(itemLength));
        length += static_cast<std::size_t>(itemLength);
    }
    text[length++] = '}';
    text[length] = '\0';
    return cfgSetValueResult(lines, section, key, text) == 0 ? 0 : 1;
}

int32_t loadScalar(char* value, Element element, void* data)
{
    if (data)
        storeElement(data, 0, element, value);
    return 0;
}

int32_t loadArray(ConfigLine* line, Element element, void* data, int32_t* count)
{
    const int32_t capacity = *count;
    *count = 0;
    const char* value = line->value;
    if (value[0] != '{' || value[1] == '\0' || value[1] == '}')
        return 0;
    const char* inner = value + 1;
    const std::size_t innerLength = std::strcspn(inner, "}");

    // The elements are split in a copy; "str" elements point into a copy kept with the line.
    char scratch[kCfgFieldSize];
    char* elements = scratch;
    const bool store = data && element != Element::None;
    if (store && element == Element::Text) {
        elements = cfgKeepText(line, inner, innerLength);
        if (!elements)
            return 1;
    } else {
        cfgCopyText(scratch, sizeof scratch, inner, innerLength);
    }

    int32_t found = 0;
    char* p = elements;
    while (capacity <= 0 || found < capacity) {
        p += std::strspn(p, " ,");
        if (!*p)
            break;
        char* token = p;
        p += std::strcspn(p, " ,");
        if (*p)
            *p++ = '\0';
        if (store)
            storeElement(data, static_cast<std::size_t>(found), element, token);
        ++found;
    }
    *count = found;
    return 0;
}

} // namespace

int32_t cfgValue(ConfigLine* lines, const char* mode, const char* section, const char* key,
                 const char* type, void* data, int32_t* count)
{
    if (!mode || !lines || !section || !key)
        return 1;
    const Element element = elementOf(type);
    if (std::strcmp(mode, "save") == 0) {
        if (count)
            return saveArray(lines, section, key, element, data, *count);
        return saveScalar(lines, section, key, element, data);
    }
    if (std::strcmp(mode, "load") == 0) {
        ConfigLine* line = cfgFindLine(lines, section, key);
        if (!line)
            return 1;
        if (count)
            return loadArray(line, element, data, count);
        return loadScalar(line->value, element, data);
    }
    return 1;
}
