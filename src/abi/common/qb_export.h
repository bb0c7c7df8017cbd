// SPDX-License-Identifier: MIT
// The one export macro of our own libraries, and the names of the two libraries' exports. The
// build reads the names from here for the libraries' version scripts, so each is written once.
// Hosts see the module's export through QB_CONFIG_MPA_EXPORT in the public header, which must
// stand alone; every other export of ours (the dialog library's entry, the companion libraries'
// functions) is marked with QB_EXPORT.
#pragma once

#if defined(_WIN32)
#define QB_EXPORT extern "C" __declspec(dllexport)
#else
#define QB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// qb_config_mpa.so: the entry table a host resolves (declared in qb_config_mpa.h).
#define QB_MODULE_ENTRY_NAME MPAConfigGetAPIExt
// qb_config_mpa_ui.so: the dialog entry the module resolves (declared in library_contract.h).
#define QB_UI_ENTRY_NAME qbConfigMpaUiDialog

#define QB_EXPORT_STRINGIFY2(name) #name
#define QB_EXPORT_STRINGIFY(name) QB_EXPORT_STRINGIFY2(name)
