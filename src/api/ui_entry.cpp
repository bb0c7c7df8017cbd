// SPDX-License-Identifier: MIT
// The dialog library's one export. The module loads the dialog library (and with it Qt) on the
// first dialog call only, so that a host that only loads and saves settings never pays for the
// toolkit.
#include "dialog/dialog_entry.h"

extern "C" __attribute__((visibility("default"))) int32_t
qbConfigMpaUiDialog(MPASettings* settings, uint32_t flags, void* host)
{
    return MPAConfigDialog(settings, flags, host);
}
