// SPDX-License-Identifier: MIT
// The module's load and save as the dialog reaches them: through the table the module hands over
// with each dialog call (library_contract.h), never through a copy of its own.
#pragma once

#include "library_contract.h"

// While it lives, moduleLoad and moduleSave go through services; before and after, through the
// table that was in force before it (none outside a dialog call), so that scopes nest. The dialog
// library's entry holds one for the length of each call; a test that links the dialog's layer may
// hold one of its own.
class ModuleServicesScope
{
public:
    explicit ModuleServicesScope(const QbModuleServices* services);
    ~ModuleServicesScope();
    ModuleServicesScope(const ModuleServicesScope&) = delete;
    ModuleServicesScope& operator=(const ModuleServicesScope&) = delete;

private:
    const QbModuleServices* previous_;
};

// The module's load and save; without a table in force, both fail.
int32_t moduleLoad(MPASettings* settings, const char* path);
int32_t moduleSave(MPASettings* settings, const char* path);
