/* SPDX-License-Identifier: MIT */
/*
 * Preloaded into a host (mpa-config, mpa-qt-host) that has no event source of its own to call
 * the module with: a GLib timer on the default main context, which the dialog's modal run
 * iterates, calls the dialog entry again while the dialog is open, as a GTK callback or a
 * toolkit timer of a host would. It writes "inner N" and whether its record stayed untouched
 * to the file QB_REENTER_OUT.
 *   QB_REENTER_MODULE  the module the host has loaded (it is not loaded a second time)
 *   QB_REENTER_AFTER   milliseconds after start-up
 */
#include <dlfcn.h>
#include <glib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qb_config_mpa.h"

static gboolean callAgain(gpointer unused)
{
    static MPASettings record;
    MPASettings before;
    void* module = dlopen(getenv("QB_REENTER_MODULE"), RTLD_NOW | RTLD_NOLOAD);
    void* symbol = module ? dlsym(module, "MPAConfigGetAPIExt") : NULL;
    FILE* out = fopen(getenv("QB_REENTER_OUT"), "w");
    MPAConfigGetAPIExtFn getApi;
    MPAConfigDialogFn dialog;
    (void)unused;
    if (!out)
        return G_SOURCE_REMOVE;
    if (!symbol) {
        fprintf(out, "module not loaded\n");
        fclose(out);
        return G_SOURCE_REMOVE;
    }
    memcpy(&getApi, &symbol, sizeof getApi);
    dialog = (MPAConfigDialogFn)getApi(MPA_ENTRY_DIALOG);
    memset(&record, 0x5a, sizeof record);
    before = record;
    fprintf(out, "inner %d\n", (int)dialog(&record, BasicPageFlag, NULL));
    fprintf(out, "inner record unchanged %d\n", memcmp(&record, &before, sizeof record) == 0);
    fclose(out);
    dlclose(module);
    return G_SOURCE_REMOVE;
}

__attribute__((constructor)) static void startTimer(void)
{
    const char* after = getenv("QB_REENTER_AFTER");
    if (getenv("QB_REENTER_MODULE") && getenv("QB_REENTER_OUT"))
        g_timeout_add((guint)(after ? atoi(after) : 1500), callAgain, NULL);
}
