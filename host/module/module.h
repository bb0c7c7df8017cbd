// SPDX-License-Identifier: MIT
// The module as a host sees it: loaded with dlopen, its entry points resolved through
// MPAConfigGetAPIExt alone. The one host-side loader of this tree: mpa-config, the tests that act
// as hosts and the benchmarks load the module through it (qb::host_module).
#pragma once

#include <string>

#include "qb_config_mpa.h"

struct Module
{
    void* handle = nullptr;
    std::string path;
    MPAConfigGetAPIExtFn getApi = nullptr;
    MPAConfigInfoFn info = nullptr;
    MPAConfigLoadFn load = nullptr;
    MPAConfigSaveFn save = nullptr;
    MPAConfigDialogFn dialog = nullptr;
};

// The folder of the running executable.
std::string executableFolder();
// Loads the module and resolves the four entry points; on failure error says why.
bool openModule(const std::string& path, Module& module, std::string& error);
void closeModule(Module& module);
// The folder that holds the module file.
std::string moduleFolder(const Module& module);
