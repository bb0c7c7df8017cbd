// SPDX-License-Identifier: MIT
// The module as a host sees it: loaded with dlopen, its entry points resolved through
// MPAConfigGetAPIExt alone.
#pragma once

#include <string>

#include "qb_config_mpa.h"

struct Module {
    void* handle = nullptr;
    std::string path;
    MPAConfigInfoFn info = nullptr;
    MPAConfigLoadFn load = nullptr;
    MPAConfigSaveFn save = nullptr;
    MPAConfigDialogFn dialog = nullptr;
};

// The folder of the running executable.
std::string executableFolder();
// The module's folder relative to the executable's: ../lib in the build tree and under a plain
// install prefix; the build sets another for the Debian package layout, where the module lives in
// a private folder of the multiarch library directory.
#ifndef QB_MODULE_RELATIVE_DIR
#define QB_MODULE_RELATIVE_DIR "../lib"
#endif
// The default module path: qb_config_mpa.so in QB_MODULE_RELATIVE_DIR beside the executable.
std::string defaultModulePath();
// Loads the module and resolves the four entry points; on failure error says why.
bool openModule(const std::string& path, Module& module, std::string& error);
void closeModule(Module& module);
// The folder that holds the module file.
std::string moduleFolder(const Module& module);
