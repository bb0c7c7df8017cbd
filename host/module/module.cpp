// SPDX-License-Identifier: MIT
#include "module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

std::string executableFolder()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool openModule(const std::string& path, Module& module, std::string& error)
{
    module = Module{};
    module.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module.handle) {
        const char* why = dlerror();
        error = "cannot load the module " + path + (why ? std::string(": ") + why : "");
        return false;
    }
    module.path = path;
    auto getApi =
        reinterpret_cast<MPAConfigGetAPIExtFn>(dlsym(module.handle, "MPAConfigGetAPIExt"));
    module.getApi = getApi;
    if (!getApi) {
        error = path + " does not export MPAConfigGetAPIExt";
        closeModule(module);
        return false;
    }
    module.info = reinterpret_cast<MPAConfigInfoFn>(getApi(MPA_ENTRY_INFO));
    module.load = reinterpret_cast<MPAConfigLoadFn>(getApi(MPA_ENTRY_LOAD));
    module.save = reinterpret_cast<MPAConfigSaveFn>(getApi(MPA_ENTRY_SAVE));
    module.dialog = reinterpret_cast<MPAConfigDialogFn>(getApi(MPA_ENTRY_DIALOG));
    if (!module.info || !module.load || !module.save || !module.dialog) {
        error = path + " does not answer every entry number";
        closeModule(module);
        return false;
    }
    return true;
}

void closeModule(Module& module)
{
    if (module.handle)
        dlclose(module.handle);
    module = Module{};
}

std::string moduleFolder(const Module& module)
{
    auto slash = module.path.rfind('/');
    return slash == std::string::npos ? "." : module.path.substr(0, slash);
}
