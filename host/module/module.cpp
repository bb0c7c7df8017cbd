// SPDX-License-Identifier: MIT
#include "module.h"

// Loads the encoder module as a plug-in and hands its entry points to a host. openModule fills a
// Module in stages: library, exported lookup function, then the four entries asked for by number.
// A failure at any stage leaves the Module empty, so a caller never sees one half filled.
std::string executableFolder()
{
    // The address of this function itself tells the system which loaded object to look up.
    const std::string folder =
        qb::dynlib::folderOf(reinterpret_cast<const void*>(&executableFolder));
    return folder.empty() ? "." : folder;
}

bool openModule(const std::string& path, Module& module, std::string& error)
{
    module = Module{};
    std::string why;
    module.handle = qb::dynlib::open(path, &why);
    if (!module.handle) {
        error = "cannot load the module " + path + (why.empty() ? "" : ": " + why);
        return false;
    }
    module.path = path;
    auto getApi = qb::dynlib::symbol<MPAConfigGetAPIExtFn>(module.handle, "MPAConfigGetAPIExt");
    module.getApi = getApi;
    if (!getApi) {
        error = path + " does not export MPAConfigGetAPIExt";
        closeModule(module);
        return false;
    }
    module.folder = qb::dynlib::folderOf(reinterpret_cast<const void*>(getApi));
    module.info = reinterpret_cast<MPAConfigInfoFn>(getApi(MPA_ENTRY_INFO));
    module.load = reinterpret_cast<MPAConfigLoadFn>(getApi(MPA_ENTRY_LOAD));
    module.save = reinterpret_cast<MPAConfigSaveFn>(getApi(MPA_ENTRY_SAVE));
    module.dialog = reinterpret_cast<MPAConfigDialogFn>(getApi(MPA_ENTRY_DIALOG));
    // A module that lacks even one entry is refused whole, so callers need no null checks of their
    // own.
    if (!module.info || !module.load || !module.save || !module.dialog) {
        error = path + " does not answer every entry number";
        closeModule(module);
        return false;
    }
    return true;
}

void closeModule(Module& module)
{
    module = Module{};
}

std::string moduleFolder(const Module& module)
{
    return module.folder;
}
