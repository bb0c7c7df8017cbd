// SPDX-License-Identifier: MIT
// The module's one export: the entry table. Compiled into the module alone; the entry points
// live in the internal libraries, the dialog in the dialog library beside the module.
#include "qb_config_mpa.h"

#include <climits>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include "library_contract.h"
#include "load_save.h"
#include "module_info.h"

namespace {

// What the dialog library reaches the module's load and save through.
constexpr QbModuleServices moduleServices = {&MPAConfigLoad, &MPAConfigSave};

// The dialog library, loaded on the first dialog call and kept until the module is unloaded:
// its static state (resources, translator, message state) lives as long as the module then.
void* uiLibrary = nullptr;
QbUiDialogFn uiDialog = nullptr;

// The module's folder with a trailing slash, or empty when the system cannot tell.
std::string folderOfModule()
{
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&MPAConfigGetAPIExt), &self) || !self.dli_fname)
        return {};
    std::string path = self.dli_fname;
    path.erase(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (!path.empty() && path.front() == '/')
        return path;
    // A relative load name stands for the working folder of the moment the module was loaded.
    char working[PATH_MAX];
    if (!getcwd(working, sizeof working))
        return {};
    return std::string(working) + "/" + path;
}

// Taken while the module is being loaded, so that a host that loads it by a relative name and
// then changes its working folder still finds the dialog library beside it.
const std::string moduleFolder = folderOfModule();

// qb_config_mpa_ui.so from the module's own folder.
QbUiDialogFn dialogFunction()
{
    if (uiDialog)
        return uiDialog;
    if (moduleFolder.empty())
        return nullptr;
    const std::string path = moduleFolder + qbUiLibraryFile;
    uiLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!uiLibrary)
        return nullptr;
    uiDialog = reinterpret_cast<QbUiDialogFn>(dlsym(uiLibrary, qbUiEntrySymbol));
    if (!uiDialog) {
        dlclose(uiLibrary);
        uiLibrary = nullptr;
    }
    return uiDialog;
}

__attribute__((destructor)) void unloadDialogLibrary()
{
    if (uiLibrary)
        dlclose(uiLibrary);
    uiLibrary = nullptr;
    uiDialog = nullptr;
}

// The dialog entry as the host sees it: a null record is refused before anything is loaded or
// created; a dialog library that cannot be loaded shows nothing.
int32_t MPAConfigDialog(MPASettings* settings, uint32_t flags, void* host)
{
    if (!settings)
        return MPA_DIALOG_NOT_SHOWN;
    QbUiDialogFn dialog = dialogFunction();
    if (!dialog)
        return MPA_DIALOG_NOT_SHOWN;
    return dialog(&moduleServices, settings, flags, host);
}

template <typename F> MPAConfigProc entry(F function)
{
    return reinterpret_cast<MPAConfigProc>(function);
}

} // namespace

extern "C" QB_CONFIG_MPA_EXPORT MPAConfigProc QB_MODULE_ENTRY_NAME(uint32_t id)
{
    switch (id) {
    case MPA_ENTRY_INFO:
        return entry(&MPAConfigInfo);
    case MPA_ENTRY_LOAD:
        return entry(&MPAConfigLoad);
    case MPA_ENTRY_SAVE:
        return entry(&MPAConfigSave);
    case MPA_ENTRY_DIALOG:
        return entry(&MPAConfigDialog);
    default:
        return nullptr;
    }
}
