// SPDX-License-Identifier: MIT
// Test support for qb_enc_mpa: loads the built library with dlopen, and captures the messages of
// a check through a get_resource of the test's own.
#ifndef QB_TESTS_ENC_SUPPORT_H
#define QB_TESTS_ENC_SUPPORT_H

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "enc_messages.h"
#include "enc_tables.h"
#include <string>

#include "dynlib.h"
#include "qb_enc_mpa.h"

namespace enc_test {

// The library as the module binds it: by file name, its two functions by symbol.
struct EncLibrary
{
    qb::dynlib::Library handle;
    std::string error; // why the library did not load
    MPAAudioDefaultsFn defaults = nullptr;
    MPAAudioChkSettingsFn check = nullptr;

    EncLibrary()
    {
        handle = qb::dynlib::open(QB_ENC_MPA_PATH, &error);
        defaults = qb::dynlib::symbol<MPAAudioDefaultsFn>(handle, MPA_ENC_DEFAULTS_SYMBOL);
        check = qb::dynlib::symbol<MPAAudioChkSettingsFn>(handle, MPA_ENC_CHECK_SYMBOL);
    }
    EncLibrary(const EncLibrary&) = delete;
    EncLibrary& operator=(const EncLibrary&) = delete;

    bool ok() const { return defaults && check; }
};

enum class Kind { Error, Warning, Info };

struct Captured
{
    Kind kind;
    int id;       // index into qb::enc::kMessageFormats, -1 when the format is not in the list
    QString text; // as formatted by printf
};

// Which handlers get_resource gives out: bits of Kind.
enum : unsigned { GiveError = 1, GiveWarning = 2, GiveInfo = 4, GiveAll = 7 };

inline std::vector<Captured>& captured()
{
    static std::vector<Captured> messages;
    return messages;
}

inline unsigned& givenHandlers()
{
    static unsigned given = GiveAll;
    return given;
}

inline int messageId(const char* format)
{
    for (int i = 0; i < qb::enc::MessageCount; ++i) {
        if (std::strcmp(format, qb::enc::kMessageFormats[i]) == 0)
            return i;
    }
    return -1;
}

inline void capture(Kind kind, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    captured().push_back({kind, messageId(format), QString::fromUtf8(text)});
}

inline void errPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    capture(Kind::Error, format, args);
    va_end(args);
}

inline void wrnPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    capture(Kind::Warning, format, args);
    va_end(args);
}

inline void infPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    capture(Kind::Info, format, args);
    va_end(args);
}

inline void prgPrintf(const char*, ...) {}

inline void* getResource(const char* name)
{
    const unsigned given = givenHandlers();
    if (std::strcmp(name, "err_printf") == 0)
        return (given & GiveError) ? reinterpret_cast<void*>(&errPrintf) : nullptr;
    if (std::strcmp(name, "wrn_printf") == 0)
        return (given & GiveWarning) ? reinterpret_cast<void*>(&wrnPrintf) : nullptr;
    if (std::strcmp(name, "inf_printf") == 0)
        return (given & GiveInfo) ? reinterpret_cast<void*>(&infPrintf) : nullptr;
    if (std::strcmp(name, "prg_printf") == 0)
        return reinterpret_cast<void*>(&prgPrintf);
    if (std::strcmp(name, "malloc") == 0)
        return reinterpret_cast<void*>(&std::malloc);
    if (std::strcmp(name, "free") == 0)
        return reinterpret_cast<void*>(&std::free);
    return nullptr;
}

// The names of the captured messages of one kind, in the order reported.
inline QStringList idsOf(Kind kind)
{
    QStringList ids;
    for (const Captured& m : captured()) {
        if (m.kind == kind)
            ids << (m.id >= 0 ? QString::fromLatin1(qb::enc::kMessageNames[m.id])
                              : QStringLiteral("<not in the list: %1>").arg(m.text));
    }
    return ids;
}

inline QStringList textsOf(Kind kind)
{
    QStringList texts;
    for (const Captured& m : captured()) {
        if (m.kind == kind)
            texts << m.text;
    }
    return texts;
}

// Restores the handlers given out and empties the captured messages when it goes.
struct CaptureScope
{
    explicit CaptureScope(unsigned given = GiveAll)
    {
        givenHandlers() = given;
        captured().clear();
    }
    ~CaptureScope()
    {
        givenHandlers() = GiveAll;
        captured().clear();
    }
};

// The settings of one check or encode: the preset, the frequency and the nine fields.
struct SettingsCase
{
    int32_t preset = MPA_PRESET_MPEG2;
    int32_t frequency = 48000;
    int32_t layer = 2;
    int32_t mode = 0;
    int32_t index = 11;
    int32_t psych = 1;
    int32_t emphasis = 0;
    int32_t extension = 0;
    int32_t crc = 0;
    int32_t copyright = 0;
    int32_t original = 0;

    SettingsCase& psy(int32_t v) { return psych = v, *this; }
    SettingsCase& emph(int32_t v) { return emphasis = v, *this; }
    SettingsCase& bits(int32_t ext, int32_t prot, int32_t copy, int32_t orig)
    {
        extension = ext, crc = prot, copyright = copy, original = orig;
        return *this;
    }
    SettingsCase& at(int32_t p) { return preset = p, *this; }

    std::unique_ptr<MPASettings> settings() const
    {
        auto s = std::make_unique<MPASettings>();
        std::memset(s.get(), 0, sizeof(MPASettings));
        s->audio_mode = mode;
        s->audio_layer = layer;
        s->psych_model = psych;
        s->audio_bitrate = index;
        s->emphasis = emphasis;
        s->extension = extension;
        s->error_protection = crc;
        s->copyright = copyright;
        s->original = original;
        s->audio_type = preset;
        s->audio_frequency = frequency;
        return s;
    }
    int channels() const { return mode == qb::enc::ModeMono ? 1 : 2; }
};

} // namespace enc_test

#endif // QB_TESTS_ENC_SUPPORT_H
