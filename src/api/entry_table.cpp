// SPDX-License-Identifier: MIT
// The module's one export: the entry table. Compiled into the module alone; the entry points
// themselves live in the internal libraries.
#include "qb_config_mpa.h"

#include "api/load_save.h"
#include "api/module_info.h"
#include "dialog/dialog_entry.h"

namespace {

// The dialog entry as the host sees it: a null record is refused before anything is loaded or
// created.
int32_t dialogEntry(MPASettings* settings, uint32_t flags, void* host)
{
    if (!settings)
        return MPA_DIALOG_NOT_SHOWN;
    return MPAConfigDialog(settings, flags, host);
}

template <typename F>
MPAConfigProc entry(F function)
{
    return reinterpret_cast<MPAConfigProc>(function);
}

} // namespace

extern "C" QB_CONFIG_MPA_EXPORT MPAConfigProc MPAConfigGetAPIExt(uint32_t id)
{
    switch (id) {
    case MPA_ENTRY_INFO:
        return entry(&MPAConfigInfo);
    case MPA_ENTRY_LOAD:
        return entry(&MPAConfigLoad);
    case MPA_ENTRY_SAVE:
        return entry(&MPAConfigSave);
    case MPA_ENTRY_DIALOG:
        return entry(&dialogEntry);
    default:
        return nullptr;
    }
}
