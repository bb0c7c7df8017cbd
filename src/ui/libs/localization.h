// SPDX-License-Identifier: MIT
// Localization of the dialog (a Qt translation "gui_mpa_de" / "gui_mpa_jp") and of the encoder's
// messages (the localization library gui_mpa_localize). Module-wide state without locks.
#pragma once

#include <QString>
#include <QStringList>

#include "gui_mpa_localize.h"

class QTranslator;

// Once per dialog run, after the application object exists and before the dialog is built:
// for a German or Japanese user, loads the dialog's translation from the first of the
// application's library folders (then this module's own folder) that has it, installs it, and
// binds the localization library of that folder.
void setupLocalization();
// At the end of a dialog run: forgets the library handle (the library stays in memory, and a
// bound conversion stays valid).
void releaseLocalizationLibrary();
// The encoder message format translated by the localization library, or format itself when
// nothing is bound, the library has no translation, or its translation does not take the same
// arguments as the format.
const char* localizeMessageFormat(const char* format);

// The translation's base name for a primary language number ("gui_mpa_de", "gui_mpa_jp"), or
// empty for a language that is not localized.
QString translationBaseName(int primaryLanguage);
// The folders searched for the translation, in order: the application's library folders, then
// the folder of this module when it is not among them.
QStringList translationSearchFolders();
// True when both printf formats take the same arguments in the same order (same conversions,
// lengths and '*' widths); flags, widths and precisions may differ.
bool sameFormatArguments(const char* original, const char* translated);

// For inspection: the translator (null before the first run), the file name of the library
// handle of the current run (empty when none), the folder where the translation was found in the
// last run (empty when none) and the bound conversion function.
const QTranslator* localizationTranslator();
QString localizationLibraryFile();
QString localizationFolder();
MPALocalizeConvertStrFn boundConvertStr();
