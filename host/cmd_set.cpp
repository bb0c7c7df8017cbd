// SPDX-License-Identifier: MIT
// set FILE key=value...: load, change, save. Every argument is checked before anything is
// written, so a bad argument never leaves a half-changed file. The file's lock is held from the
// load to the end of the save, so that a key another writer saved in between is not undone.
#include <cstring>

#include "commands.h"
#include "file_read.h"
#include "save_lock.h"
#include "settings_fields.h"

int commandSet(Module& module, const Args& args)
{
    if (args.size() < 2) {
        reportError("set needs a settings file and at least one key=value");
        return 2;
    }
    const std::string& path = args[0];

    struct Change
    {
        const SettingsField* field;
        int32_t value;
    };
    std::vector<Change> changes;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto eq = a.find('=');
        if (eq == std::string::npos) {
            reportError("expected key=value, got '" + a + "'");
            return 2;
        }
        const SettingsField* field = findField(a.substr(0, eq));
        if (!field) {
            reportError("unknown key '" + a.substr(0, eq) + "'");
            return 2;
        }
        int32_t value = 0;
        if (!parseInteger(a.substr(eq + 1), value)) {
            reportError("the value of " + std::string(field->key) + " is not a 32-bit integer: '" +
                        a.substr(eq + 1) + "'");
            return 2;
        }
        changes.push_back({field, value});
    }

    HeldSaveLock lock;
    std::string error;
    if (!lock.take(path, error)) {
        reportError(error);
        return 1;
    }
    MPASettings settings;
    std::memset(&settings, 0, sizeof settings);
    // By its UTF-8 name, as the module reads it (an 8-bit stat would miss it on Windows).
    const int32_t kind = qb::files::fileKind(path.c_str());
    const bool exists = kind != qb::files::kFileMissing && kind != qb::files::kFileUnreadable;
    if (kind == qb::files::kFileFolder) {
        reportError(path + " is a folder");
        return 1;
    }
    // A new file starts from an empty record; an existing one must load.
    if (exists && module.load(&settings, path.c_str()) != MPA_RESULT_OK) {
        reportError("cannot load " + path + ": not a readable settings file (.cfg, .ini)");
        return 1;
    }
    for (const Change& c : changes)
        fieldOf(settings, *c.field) = c.value;
    if (module.save(&settings, path.c_str()) != MPA_RESULT_OK) {
        reportError("cannot save " + path +
                    " (settings files end in .cfg or .ini); the file is"
                    " unchanged");
        return 1;
    }
    return 0;
}
