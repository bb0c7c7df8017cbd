// SPDX-License-Identifier: MIT
// The module as a host sees it: loaded through the loader (qb::loader), its entry points resolved
// through MPAConfigGetAPIExt alone. The one host-side loader of this tree: mpa-config, the tests
// that act as hosts and the benchmarks load the module through it (qb::host_module).
#pragma once

#include <string>

#include "dynlib.h"
#include "qb_config_mpa.h"

struct Module
{
    qb::dynlib::Library handle; // unloads the module when the Module goes
    std::string path;           // as given
    std::string folder;         // of the file that was loaded, absolute
    MPAConfigGetAPIExtFn getApi = nullptr;
    MPAConfigInfoFn info = nullptr;
    MPAConfigLoadFn load = nullptr;
    MPAConfigSaveFn save = nullptr;
    MPAConfigDialogFn dialog = nullptr;
};

// The folder of the running executable.
std::string executableFolder();
// Loads the module and resolves the four entry points; on failure error says why. A bare name
// is searched for as dynlib.h says, never in the working folder.
bool openModule(const std::string& path, Module& module, std::string& error);
void closeModule(Module& module);
// The folder that holds the loaded module file: asked of the system for the object that was
// loaded, never taken from the name given (a bare name has no folder in it).
std::string moduleFolder(const Module& module);
