/* SPDX-License-Identifier: MIT */
/*
 * A GTK 3 application as a host of the module: a window with a text entry and a button
 * "Configure...". The button opens the dialog over the window, passing its X11 window id; each
 * result is printed as "result N". Return in the entry prints "entry TEXT".
 *
 *   gtk_host <qb_config_mpa.so> <settings.cfg> [--reenter]
 *
 * With --reenter, a GTK timer that fires while the dialog is open calls the dialog entry again
 * and prints "inner N". GTK and the toolkit of the dialog share the GLib main context, so the
 * timer does fire inside the dialog's modal run.
 */
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

#include "qb_config_mpa.h"

static MPAConfigDialogFn dialogEntry;
static MPASettings settings;
static GtkWidget* window;
static gboolean reenter;

static void say(const char* format, long value)
{
    printf(format, value);
    printf("\n");
    fflush(stdout);
}

static gboolean callAgain(gpointer unused)
{
    static MPASettings other;
    MPASettings before;
    long result;
    (void)unused;
    memset(&other, 0x5a, sizeof other);
    before = other;
    result = dialogEntry(&other, BasicPageFlag,
                         (void*)(uintptr_t)gdk_x11_window_get_xid(gtk_widget_get_window(window)));
    say("inner %ld", result);
    say("inner record unchanged %ld", memcmp(&other, &before, sizeof other) == 0);
    return G_SOURCE_REMOVE;
}

static void configure(GtkButton* button, gpointer unused)
{
    Window xid = gdk_x11_window_get_xid(gtk_widget_get_window(window));
    (void)button;
    (void)unused;
    if (reenter)
        g_timeout_add(1500, callAgain, NULL);
    say("result %ld",
        (long)dialogEntry(&settings, BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag,
                          (void*)(uintptr_t)xid));
}

static void entered(GtkEntry* entry, gpointer unused)
{
    (void)unused;
    printf("entry %s\n", gtk_entry_get_text(entry));
    fflush(stdout);
}

int main(int argc, char** argv)
{
    void* module;
    void* symbol;
    MPAConfigGetAPIExtFn getApi;
    MPAConfigLoadFn load;
    GtkWidget* box;
    GtkWidget* entry;
    GtkWidget* button;

    gtk_init(&argc, &argv);
    if (argc < 3)
        return 2;
    reenter = argc > 3 && strcmp(argv[3], "--reenter") == 0;
    module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    symbol = module ? dlsym(module, "MPAConfigGetAPIExt") : NULL;
    if (!symbol) {
        fprintf(stderr, "gtk_host: cannot load %s\n", argv[1]);
        return 3;
    }
    memcpy(&getApi, &symbol, sizeof getApi);
    dialogEntry = (MPAConfigDialogFn)getApi(MPA_ENTRY_DIALOG);
    load = (MPAConfigLoadFn)getApi(MPA_ENTRY_LOAD);
    if (!dialogEntry || !load || load(&settings, argv[2]) != MPA_RESULT_OK) {
        fprintf(stderr, "gtk_host: cannot read %s\n", argv[2]);
        return 4;
    }

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "gtk-host");
    gtk_window_set_default_size(GTK_WINDOW(window), 701, 451);
    gtk_window_move(GTK_WINDOW(window), 120, 90);
    box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    entry = gtk_entry_new();
    button = gtk_button_new_with_label("Configure...");
    gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    g_signal_connect(button, "clicked", G_CALLBACK(configure), NULL);
    g_signal_connect(entry, "activate", G_CALLBACK(entered), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(button);
    say("window %ld", (long)gdk_x11_window_get_xid(gtk_widget_get_window(window)));
    gtk_main();
    dlclose(module);
    return 0;
}
