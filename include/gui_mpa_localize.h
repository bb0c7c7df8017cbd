/* SPDX-License-Identifier: MIT */
/*
 * Call protocol of the message localization library (gui_mpa_localize.so / .dll), which the
 * configuration module loads from the folder in which it found its dialog translation.
 *
 *   int32_t     localizeSetLanguage(int32_t language)   7 German, 17 Japanese; result unused.
 *   const char* localizeConvertStr(const char* format)  the translated printf format, holding
 *               the same conversions in the same order, or null when there is none. The text
 *               stays valid while the library is loaded.
 */
#ifndef GUI_MPA_LOCALIZE_H
#define GUI_MPA_LOCALIZE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t (*MPALocalizeSetLanguageFn)(int32_t language);
typedef const char* (*MPALocalizeConvertStrFn)(const char* format);

#define MPA_LANGUAGE_GERMAN 7
#define MPA_LANGUAGE_JAPANESE 17

#ifdef __cplusplus
}
#endif

#endif /* GUI_MPA_LOCALIZE_H */
