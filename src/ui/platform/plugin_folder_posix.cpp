// SPDX-License-Identifier: MIT
// Linux: the module runs on the system's toolkit, whose plugins are where it looks itself.
#include "plugin_folder.h"

void addModulePluginFolder() {}
