// SPDX-License-Identifier: MIT
// dialog [FILE] [--flags F] [--parent WINDOW]: the main job. Loads FILE when it exists, shows the
// dialog, and on OK saves the edited settings back to FILE (or prints them without a FILE). The
// dialog may stay open for long while other programs save FILE: OK writes only the keys that the
// user changed, over FILE as it is then, read again under its lock.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "desktop.h"
#include "file_read.h"
#include "load_cause.h"
#include "messages.h"
#include "save_lock.h"
#include "settings_fields.h"

namespace {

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

// Whether the system can say what path names (it need not be a settings file: the load says).
bool isThere(const std::string& path)
{
    const int32_t kind = qb::files::fileKind(path.c_str());
    return kind != qb::files::kFileMissing && kind != qb::files::kFileUnreadable;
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
    for (const SettingsField& f : kSettingsFields) {
        if (fieldOf(edited, f) != fieldOf(opened, f))
            fieldOf(now, f) = fieldOf(edited, f);
    }
    if (module.save(&now, path.c_str()) != MPA_RESULT_OK) {
        report(Msg::CannotSave, {path, saveCause(path)});
        return 1;
    }
    return 0;
}

} // namespace

int commandDialog(Module& module, const CommandLine& line)
{
    uint32_t flags = BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag;
    unsigned long long parent = 0;
    const std::string path = line.operands.empty() ? std::string() : line.operands[0];
    if (line.has("flags") && !parseFlags(line.value("flags"), flags)) {
        report(Msg::UnknownDialogFlags, {line.value("flags")});
        return 2;
    }
    if (line.has("parent")) {
        const std::string value = line.value("parent");
        char* end = nullptr;
        parent = std::strtoull(value.c_str(), &end, 0);
        if (value.empty() || !end || *end) {
            report(Msg::BadParent, {value});
            return 2;
        }
    }
    // The module creates the toolkit's application object itself, so this host cannot pass
    // one: HostApplicationFlag is never set here.
    flags &= ~HostApplicationFlag;
    // The dialog is for a person at a desktop: without an X11 or Wayland display that answers,
    // the module shows nothing and says so with result 1. (Windows always has one, but in a
    // service.)
    if (!qb::platform::desktopMayBeThere()) {
        report(Msg::NoDisplay);
        return 1;
    }

    MPASettings settings;
    std::memset(&settings, 0, sizeof settings);
    if (!path.empty() && isThere(path) && module.load(&settings, path.c_str()) != MPA_RESULT_OK) {
        report(Msg::FileCause, {path, loadCause(module, path)});
        return 1;
    }
    MPASettings opened;
    std::memcpy(&opened, &settings, sizeof opened);
    const int32_t result =
        module.dialog(&settings, flags, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)));
    if (result == MPA_DIALOG_REJECTED)
        return 1;
    if (result != MPA_DIALOG_ACCEPTED) {
        report(Msg::DialogNotShown);
        return 1;
    }
    if (path.empty()) {
        for (const SettingsField& f : kSettingsFields)
            std::printf("%-16s = %d\n", f.key, fieldOf(settings, f));
        return 0;
    }
    return saveChanges(module, path, opened, settings);
}
