// SPDX-License-Identifier: MIT
// set FILE key=value...: load, change, save. Every argument is checked before anything is
// written, so a bad argument never leaves a half-changed file. After the save, the encoder
// library's check runs on what was saved and its errors and warnings are printed as warnings, as
// are keys that the file gives twice.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>

#include "check_messages.h"
#include "commands.h"
#include "load_cause.h"
#include "messages.h"
#include "settings_fields.h"

namespace {

struct Change
{
    const SettingsField* field;
    std::string value;
};

// Reads the key=value arguments; false (with the usage error reported) on a bad one.
bool parseChanges(const CommandLine& line, std::vector<Change>& changes)
{
    std::string keys;
    for (const SettingsField& f : settingsFields)
        keys += std::string(keys.empty() ? "" : " ") + f.key;
    for (std::size_t i = 1; i < line.operands.size(); ++i) {
        const std::string& a = line.operands[i];
        const auto eq = a.find('=');
        if (eq == std::string::npos) {
            report(Msg::ExpectedKeyValue, {a});
            return false;
        }
        const SettingsField* field = findField(a.substr(0, eq));
        if (!field) {
            report(Msg::UnknownKey, {a.substr(0, eq), keys});
            return false;
        }
        changes.push_back({field, a.substr(eq + 1)});
    }
    return true;
}

// The settings keys that the file's "MPA Settings" sections give more than once: the store
// takes the first, so a later one is a change that does nothing. One warning per repeat.
void warnRepeatedKeys(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::map<std::string, int> firstLine;
    std::string text;
    bool inSection = false;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (!text.empty() && text[0] == '[') {
            const std::size_t close = text.find(']');
            const std::string name = text.substr(1, close == std::string::npos ? close : close - 1);
            inSection = strcasecmp(name.c_str(), MPA_SETTINGS_SECTION) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const std::size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || std::strchr("#;=[", text[start]))
            continue;
        const std::size_t end = text.find_first_of(" \t#=", start);
        const std::size_t after =
            text.find_first_not_of(" \t", end == std::string::npos ? text.size() : end);
        if (after != std::string::npos && text[after] != '=' && text[after] != '#')
            continue;
        const SettingsField* field = findField(text.substr(start, end - start));
        if (!field)
            continue;
        auto it = firstLine.find(field->key);
        if (it == firstLine.end())
            firstLine.emplace(field->key, number);
        else
            report(Msg::WarnRepeatedKey,
                   {path, std::to_string(number), field->key, std::to_string(it->second)});
    }
}

} // namespace

int commandSet(Module& module, const CommandLine& line)
{
    const std::string& path = line.operands[0];
    std::vector<Change> changes;
    if (!parseChanges(line, changes))
        return 2;
    if (!hasSettingsExtension(path)) {
        report(Msg::FileCause,
               {path, text(Msg::CauseNotSettingsExtension,
                           {path.substr(path.rfind('.') == std::string::npos ? path.size()
                                                                             : path.rfind('.') + 1),
                            ".cfg .ini"})});
        return 1;
    }

    MPASettings settings;
    std::memset(&settings, 0, sizeof settings);
    // A new file, an empty one and one with nothing but comments start from an empty record;
    // any other must load.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 || errno != ENOENT) {
        const std::string cause = fileSystemCause(path);
        if (!cause.empty() && cause != text(Msg::CauseEmpty)) {
            report(Msg::FileCause, {path, cause});
            return 1;
        }
        if (cause.empty() && module.load(&settings, path.c_str()) != MPA_RESULT_OK) {
            if (!holdsNoSettings(path)) {
                report(Msg::FileCause, {path, loadCause(module, path)});
                return 1;
            }
            std::memset(&settings, 0, sizeof settings);
        }
        warnRepeatedKeys(path);
    }
    for (const Change& c : changes) {
        bool handled = false;
        std::string error;
        if (!applyUnitValue(settings, *c.field, c.value, handled, error)) {
            reportLine(error);
            return 2;
        }
        if (!handled)
            parseInteger(c.value, fieldOf(settings, *c.field));
    }
    if (module.save(&settings, path.c_str()) != MPA_RESULT_OK) {
        report(Msg::CannotSave, {path, saveCause(path)});
        return 1;
    }
    // Saved as asked; what the encoder library would refuse is said, not refused.
    collectCheckMessages();
    std::string error;
    runSettingsCheck(module, settings, false, error);
    for (const CheckMessage& m : takeCheckMessages()) {
        if (m.level != "info")
            report(Msg::WarnCheck, {path, m.text});
    }
    return 0;
}
