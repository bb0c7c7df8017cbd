// SPDX-License-Identifier: MIT
// The module's load and save as the dialog reaches them: through the table the module hands over
// with each dialog call (library_contract.h), never through a copy of its own.
#pragma once

#include "library_contract.h"

// Sets the table for the calls that follow; the dialog entry sets it before a dialog is made. A
// test that links the dialog's layer may set a table of its own.
void setModuleServices(const QbModuleServices* services);
// The module's load and save; without a table, both fail.
int32_t moduleLoad(MPASettings* settings, const char* path);
int32_t moduleSave(MPASettings* settings, const char* path);
