// SPDX-License-Identifier: MIT
// The contract between qb_config_mpa.so and qb_config_mpa_ui.so, the one place both sides take
// it from. The module loads the dialog library on the first dialog call, resolves
// QB_UI_ENTRY_NAME and calls it with a table of its own entry points: the dialog library loads
// and saves through the module and keeps no store, no load and no save of its own, so one copy
// of that code and its state lives in the process.
#pragma once

#include <cstdint>

#include "qb_config_mpa.h"
#include "qb_export.h"

// What the module hands over: its load and save entry points, with the results and the media
// file import of qb_config_mpa.h. Never null while a dialog runs.
struct QbModuleServices
{
    int32_t (*load)(MPASettings* settings, const char* path);
    int32_t (*save)(MPASettings* settings, const char* path);
};

// The dialog library's one export: shows the dialog over settings (the results and flags of the
// dialog entry in qb_config_mpa.h); module is the module's table, valid during the call.
extern "C" int32_t QB_UI_ENTRY_NAME(const QbModuleServices* module, MPASettings* settings,
                                    uint32_t flags, void* host);
using QbUiDialogFn = decltype(&QB_UI_ENTRY_NAME);
inline constexpr const char* kUiEntrySymbol = QB_EXPORT_STRINGIFY(QB_UI_ENTRY_NAME);
// The dialog library's base name; its file (with the system's library extension) lies beside
// the module.
inline constexpr const char* kUiLibraryBaseName = "qb_config_mpa_ui";
