// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "qb_config_mpa.h"

// Shows the configuration dialog modally over settings. With HostApplicationFlag, host is the
// host's QApplication; otherwise a native window handle (an X11 window id on Linux) or null.
// Returns 1 when nothing could be shown (also while a dialog is open, and when no platform can
// start for an application object of the module's own), 1000 when accepted, 1001 otherwise.
int32_t MPAConfigDialog(MPASettings* settings, uint32_t flags, void* host);
