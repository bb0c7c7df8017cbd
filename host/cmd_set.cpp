// SPDX-License-Identifier: MIT
// set FILE key=value...: load, change, save. Every argument is checked before anything is
// written, so a bad argument never leaves a half-changed file. The file's lock is held from the
// load to the end of the save, so that a key another writer saved in between is not undone.
// After the save, the encoder library's check runs on what was saved and its errors and warnings
// are printed as warnings, as are keys that the file gives twice.
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>
#include <strings.h>

#include "check_messages.h"
#include "commands.h"
#include "file_read.h"
#include "load_cause.h"
#include "messages.h"
#include "save_lock.h"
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
    for (const SettingsField& f : kSettingsFields)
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

// The whole text of the file, read with as few reads as its size allows (the store's own read
// and its faults are the load's business; this one only looks for repeated keys).
std::string fileText(const std::string& path)
{
    std::string bytes;
    qb::files::ReadFile file;
    if (qb::files::openReadFile(path.c_str(), &file) != qb::files::kFileRegular)
        return bytes;
    if (file.size > 0 && file.size <= bytes.max_size()) {
        bytes.resize(static_cast<std::size_t>(file.size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const int64_t n = qb::files::readFile(file, bytes.data() + got, bytes.size() - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    qb::files::closeReadFile(&file);
    return bytes;
}

// A warning for each settings key that the file's "MPA Settings" sections give more than once:
// the store takes the first, so a later one is a change that does nothing.
std::vector<std::string> repeatedKeyWarnings(const std::string& path)
{
    std::vector<std::string> warnings;
    std::istringstream in(fileText(path));
    std::map<std::string, int> firstLine;
    std::string lineText;
    bool inSection = false;
    for (int number = 1; std::getline(in, lineText); ++number) {
        if (!lineText.empty() && lineText.back() == '\r')
            lineText.pop_back();
        if (!lineText.empty() && lineText[0] == '[') {
            const std::size_t close = lineText.find(']');
            const std::string name =
                lineText.substr(1, close == std::string::npos ? close : close - 1);
            inSection = strcasecmp(name.c_str(), MPA_SETTINGS_SECTION) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const std::size_t start = lineText.find_first_not_of(" \t");
        if (start == std::string::npos || std::strchr("#;=[", lineText[start]))
            continue;
        const std::size_t end = lineText.find_first_of(" \t#=", start);
        const std::size_t after =
            lineText.find_first_not_of(" \t", end == std::string::npos ? lineText.size() : end);
        if (after != std::string::npos && lineText[after] != '=' && lineText[after] != '#')
            continue;
        const SettingsField* field = findField(lineText.substr(start, end - start));
        if (!field)
            continue;
        auto it = firstLine.find(field->key);
        if (it == firstLine.end())
            firstLine.emplace(field->key, number);
        else
            warnings.push_back(text(Msg::WarnRepeatedKey, {path, std::to_string(number), field->key,
                                                           std::to_string(it->second)}));
    }
    return warnings;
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

    // A new file, an empty one and one with nothing but comments start from an empty record;
    // any other must load.
    // A path through a file (ENOTDIR) is there enough to be reported by its cause.
    errno = 0;
    const bool exists =
        qb::files::fileKind(path.c_str()) != qb::files::kFileMissing || errno == ENOTDIR;
    const std::string cause = exists ? fileSystemCause(path) : std::string();
    if (!cause.empty() && cause != text(Msg::CauseEmpty)) {
        report(Msg::FileCause, {path, cause});
        return 1;
    }
    MPASettings settings;
    std::memset(&settings, 0, sizeof settings);
    std::vector<std::string> warnings;
    {
        // The lock is held from the load to the end of the save, and for nothing else: what is
        // printed waits until it is released, so that a reader slow to take the output never
        // holds up another writer.
        HeldSaveLock lock;
        std::string lockError;
        if (!lock.take(path, lockError)) {
            const std::string why = saveCause(path);
            if (why == text(Msg::CauseNoFolder) || why == text(Msg::CauseFolderNotWritable))
                report(Msg::CannotSave, {path, why});
            else
                reportLine(lockError);
            return 1;
        }
        if (exists) {
            if (cause.empty() && module.load(&settings, path.c_str()) != MPA_RESULT_OK) {
                if (!holdsNoSettings(path)) {
                    report(Msg::FileCause, {path, loadCause(module, path)});
                    return 1;
                }
                std::memset(&settings, 0, sizeof settings);
            }
            warnings = repeatedKeyWarnings(path);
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
    }
    for (const std::string& w : warnings)
        reportLine(w);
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
