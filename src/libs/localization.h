// SPDX-License-Identifier: MIT
// Localization of the dialog (a Qt translation "gui_mpa_de" / "gui_mpa_jp") and of the encoder's
// messages (the localization library gui_mpa_localize). Module-wide state without locks.
#pragma once

// Once per dialog run, after the application object exists and before the dialog is built.
void setupLocalization();
// At the end of a dialog run: forgets the library handle (the library stays in memory, and a
// bound conversion stays valid).
void releaseLocalizationLibrary();
// The encoder message format translated by the localization library, or format itself when
// nothing is bound or the library has no translation.
const char* localizeMessageFormat(const char* format);
