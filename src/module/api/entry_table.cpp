// SPDX-License-Identifier: MIT
// The module's one export: the entry table. Compiled into the module alone; the entry points
// live in the internal libraries, the dialog in the dialog library beside the module.
#include "qb_config_mpa.h"

#include "dynlib.h"
#include "library_contract.h"
#include "library_loader.h"
#include "load_save.h"
#include "module_info.h"

namespace {

// What the dialog library reaches the module's load and save through.
constexpr QbModuleServices kModuleServices = {&MPAConfigLoad, &MPAConfigSave};

// The dialog library, loaded on the first dialog call and kept until the module is unloaded:
// its static state (resources, translator, message state) lives as long as the module then.
qb::dynlib::Library uiLibrary;
QbUiDialogFn uiDialog = nullptr;

// The dialog library (qb_config_mpa_ui.so, .dll) from the module's own folder (taken while the
// module was being loaded, so that a host that loads it by a relative name and then changes its
// working folder still finds the dialog library beside it).
QbUiDialogFn dialogFunction()
{
    if (uiDialog)
        return uiDialog;
    const std::string& folder = libraryLoaderOwnFolder();
    if (folder.empty())
        return nullptr;
    qb::dynlib::Library library =
        qb::dynlib::open(folder + "/" + qb::dynlib::libraryFileName(kUiLibraryBaseName));
    uiDialog = qb::dynlib::symbol<QbUiDialogFn>(library, kUiEntrySymbol);
    if (uiDialog)
        uiLibrary = std::move(library);
    return uiDialog;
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
    return dialog(&kModuleServices, settings, flags, host);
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
