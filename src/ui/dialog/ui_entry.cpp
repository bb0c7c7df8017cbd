// SPDX-License-Identifier: MIT
// The dialog library's one export (library_contract.h). The module loads the dialog library (and
// with it Qt) on the first dialog call only, so that a host that only loads and saves settings
// never pays for the toolkit; it hands over its load and save with every call.
#include "dialog_entry.h"
#include "library_contract.h"
#include "module_services.h"

QB_EXPORT int32_t QB_UI_ENTRY_NAME(const QbModuleServices* module, MPASettings* settings,
                                   uint32_t flags, void* host)
{
    if (!module)
        return MPA_DIALOG_NOT_SHOWN;
    const ModuleServicesScope services(module);
    return MPAConfigDialog(settings, flags, host);
}
