// SPDX-License-Identifier: MIT
#include "dialog/dialog_entry.h"

// Until the dialog exists nothing can be shown.
int32_t MPAConfigDialog(MPASettings*, uint32_t, void*)
{
    return MPA_DIALOG_NOT_SHOWN;
}
