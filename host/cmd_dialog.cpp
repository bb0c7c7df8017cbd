// SPDX-License-Identifier: MIT
// dialog [FILE] [--flags F] [--parent WINDOW]: the main job. Loads FILE when it exists, shows the
// dialog, and on OK saves the edited settings back to FILE (or prints them without a FILE). The
// dialog may stay open for long while other programs save FILE: OK writes only the keys that the
// user changed, over FILE as it is then, read again under its lock.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "file_read.h"
#include "save_lock.h"
#include "settings_fields.h"

namespace {

// Whether something is at path, by its UTF-8 name as the module reads it (stat would say the
// same on POSIX systems; an 8-bit stat misses such names on Windows).
bool isThere(const std::string& path)
{
    const int32_t kind = qb::files::fileKind(path.c_str());
    return kind != qb::files::kFileMissing && kind != qb::files::kFileUnreadable;
}

struct FlagName
{
    const char* name;
    uint32_t bit;
};

const FlagName kFlagNames[] = {
    {"basic", BasicPageFlag},
    {"files", FileButtonsFlag},
    {"no-initial-check", NoInitialCheckFlag},
    {"coloured", ColouredMessagesFlag},
    {"hide-banner", HideBannerFlag},
    {"lock-preset", LockPresetFlag},
};

bool parseFlags(const std::string& text, uint32_t& flags)
{
    int32_t number = 0;
    if (parseInteger(text, number)) {
        flags = static_cast<uint32_t>(number);
        return true;
    }
    flags = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string word =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        for (const FlagName& f : kFlagNames) {
            if (word == f.name) {
                flags |= f.bit;
                known = true;
            }
        }
        if (!known)
            return false;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return true;
}

bool haveDisplay()
{
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(var);
        if (value && *value)
            return true;
    }
    return false;
}

// Saves into path the keys whose values differ between opened and edited, over the file as it is
// now: what another program saved while the dialog was open stays.
int saveChanges(Module& module, const std::string& path, MPASettings& opened, MPASettings& edited)
{
    HeldSaveLock lock;
    std::string error;
    if (!lock.take(path, error)) {
        reportError(error);
        return 1;
    }
    MPASettings now;
    std::memset(&now, 0, sizeof now);
    if (isThere(path) && module.load(&now, path.c_str()) != MPA_RESULT_OK) {
        reportError("cannot load " + path + " again to save the changes; the file is unchanged");
        return 1;
    }
    for (const SettingsField& f : settingsFields) {
        if (fieldOf(edited, f) != fieldOf(opened, f))
            fieldOf(now, f) = fieldOf(edited, f);
    }
    if (module.save(&now, path.c_str()) != MPA_RESULT_OK) {
        reportError("cannot save " + path + "; the file is unchanged");
        return 1;
    }
    return 0;
}

} // namespace

int commandDialog(Module& module, const Args& args)
{
    uint32_t flags = BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag;
    unsigned long long parent = 0;
    std::string path;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--flags" || a == "--parent") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "--flags" && !parseFlags(value, flags)) {
                reportError("unknown dialog flags '" + value +
                            "' (a number, or names: basic, files, no-initial-check, coloured, "
                            "hide-banner, lock-preset)");
                return 2;
            }
            if (a == "--parent") {
                char* end = nullptr;
                parent = std::strtoull(value.c_str(), &end, 0);
                if (!end || *end) {
                    reportError("--parent takes a native window id, got '" + value + "'");
                    return 2;
                }
            }
        } else if (a.rfind("--", 0) == 0) {
            reportError("unknown or incomplete option '" + a + "'");
            return 2;
        } else if (path.empty()) {
            path = a;
        } else {
            reportError("dialog takes at most one file");
            return 2;
        }
    }
    // The module creates the toolkit's application object itself, so this host cannot pass
    // one: HostApplicationFlag is never set here.
    flags &= ~HostApplicationFlag;
    // The dialog is for a person at a desktop: without an X11 or Wayland display that answers,
    // the module shows nothing and says so with result 1.
    if (!haveDisplay()) {
        reportError("no display to show the dialog on: DISPLAY and WAYLAND_DISPLAY are not set");
        return 1;
    }

    MPASettings settings;
    std::memset(&settings, 0, sizeof settings);
    if (!path.empty() && isThere(path) && module.load(&settings, path.c_str()) != MPA_RESULT_OK) {
        reportError("cannot load " + path);
        return 1;
    }
    MPASettings opened;
    std::memcpy(&opened, &settings, sizeof opened);
    const int32_t result =
        module.dialog(&settings, flags, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)));
    if (result == MPA_DIALOG_REJECTED)
        return 1;
    if (result != MPA_DIALOG_ACCEPTED) {
        reportError("the dialog could not be shown: no X11 or Wayland display answers (DISPLAY, "
                    "WAYLAND_DISPLAY, QT_QPA_PLATFORM)");
        return 1;
    }
    if (path.empty()) {
        for (const SettingsField& f : settingsFields)
            std::printf("%-16s = %d\n", f.key, fieldOf(settings, f));
        return 0;
    }
    return saveChanges(module, path, opened, settings);
}
