/* SPDX-License-Identifier: MIT */
/*
 * qb_config_mpa: configuration module of the Quillbarrow MPEG-1/2 Layer I/II audio encoder.
 *
 * A host loads the module (qb_config_mpa.so, qb_config_mpa.dll), resolves the one exported
 * function MPAConfigGetAPIExt and asks it for entry points by number:
 *
 *   MPAConfigInfoFn   info   = (MPAConfigInfoFn)MPAConfigGetAPIExt(MPA_ENTRY_INFO);
 *   MPAConfigLoadFn   load   = (MPAConfigLoadFn)MPAConfigGetAPIExt(MPA_ENTRY_LOAD);
 *   MPAConfigSaveFn   save   = (MPAConfigSaveFn)MPAConfigGetAPIExt(MPA_ENTRY_SAVE);
 *   MPAConfigDialogFn dialog = (MPAConfigDialogFn)MPAConfigGetAPIExt(MPA_ENTRY_DIALOG);
 *
 * Any other number gives a null pointer. The pointers stay valid while the module is loaded.
 *
 * All settings travel in one 8192-byte record, MPASettings, that the host owns. The module never
 * keeps a pointer to it beyond a call.
 *
 * Entry points:
 *
 *   int32_t MPAConfigInfo(int32_t code, void* buffer)
 *       Writes one item into buffer, without a terminating zero byte (pass a zeroed buffer that
 *       is longer than the text to get a C string):
 *         MPA_INFO_NAME     (1) "Quillbarrow MPEG-1/2 Audio Encoder Configuration Module", 55 bytes
 *         MPA_INFO_INT0     (2) the 32-bit integer 0
 *         MPA_INFO_INT1     (3) the 32-bit integer 1
 *         MPA_INFO_VERSION  (4) "8.5.0.14577", 11 bytes
 *         MPA_INFO_PLATFORM (5) "QBPLATFORM_X64", 14 bytes
 *       Returns 0, or 1 for a null buffer or an unknown code (then nothing is written).
 *
 *   int32_t MPAConfigLoad(MPASettings* settings, const char* path)
 *       ".cfg" / ".ini" (any letter case): reads the section "MPA Settings" of a configuration
 *       file; keys missing from the file leave their fields unchanged. Media files (".m2p",
 *       ".m2t", ".m4p", ".mp2", ".mp4", ".mpa", ".mpeg", ".mpg", ".mxf", ".trp", ".ts", ".ifo")
 *       take the audio parameters of the file's first MPEG audio stream through the
 *       stream-information library. Returns 0 on success, 1 on failure (record unchanged).
 *
 *   int32_t MPAConfigSave(MPASettings* settings, const char* path)
 *       Writes the eleven settings into the section "MPA Settings" of a ".cfg" / ".ini" file,
 *       keeping every other section, key and comment of an existing file. Returns 0 when the
 *       file was written, 1 otherwise; a failed save leaves an existing file as it was.
 *       The old file is read whole or not at all: a read error, a lack of memory or a line over
 *       4 GiB fails the save. The file is replaced atomically (after a kill it is the old or the
 *       new file, whole); a symbolic link is followed and stays a link, a hard link is split.
 *       The new file keeps the old one's permission bits, POSIX ACL and user.* extended
 *       attributes, and its owner and group where the caller may give them (root), else its
 *       group where the caller is a member of it. A file that may not be written (its
 *       permission bits give the caller no write access, or give no one any: mode 0444, also
 *       for root) is refused and stays as it is.
 *       The lock: the read, the change and the replace happen under an exclusive flock(2) on
 *       the lock file ".<name>.lock" beside the file (for the file a link leads to: beside that
 *       file), which holds the holder's process id and is removed on release. A save waits up
 *       to 10 seconds for another holder, then answers 1 and writes nothing. Saves from several
 *       threads of a process go one at a time. A host that loads, changes and saves under one
 *       lock (mpa-config set does) takes the same flock itself, writes its process id into the
 *       lock file, and calls MPAConfigLoad and MPAConfigSave while holding it: the save takes
 *       a lock held in its own process, named by its process id, as held for it, and leaves it
 *       to its holder. The lock is advisory: programs that ignore it are not kept out.
 *
 *   int32_t MPAConfigDialog(MPASettings* settings, uint32_t flags, void* host)
 *       Shows the modal configuration dialog. With HostApplicationFlag, host is the host's
 *       QApplication object (must not be null); without it, host is a native window handle
 *       (an X11 window id on Linux, an HWND on Windows) or null. Returns MPA_DIALOG_NOT_SHOWN,
 *       MPA_DIALOG_ACCEPTED (the first 4096 bytes of the record now hold the edited encoder
 *       parameters) or MPA_DIALOG_REJECTED (the record is unchanged). MPA_DIALOG_NOT_SHOWN
 *       also answers a call made while a dialog is open (from a host's timer, say) and, without
 *       HostApplicationFlag, a call where no display can be reached; the record is then
 *       unchanged and later calls work as before.
 *
 * Paths are zero-terminated 8-bit file names. On Linux they are handed to the system unchanged
 * (UTF-8 by convention). On Windows they are UTF-8 and become UTF-16 for the system; a name that
 * is not valid UTF-8 is read in the ANSI code page, so that hosts passing ANSI names keep working.
 * The module runs on the caller's thread; one dialog at a time per process.
 */
#ifndef QB_CONFIG_MPA_H
#define QB_CONFIG_MPA_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(QB_CONFIG_MPA_BUILDING)
#define QB_CONFIG_MPA_EXPORT __declspec(dllexport)
#else
#define QB_CONFIG_MPA_EXPORT __declspec(dllimport)
#endif
#else
#define QB_CONFIG_MPA_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Entry numbers of MPAConfigGetAPIExt. */
#define MPA_ENTRY_INFO 0x0001u
#define MPA_ENTRY_LOAD 0x2001u
#define MPA_ENTRY_SAVE 0x2002u
#define MPA_ENTRY_DIALOG 0x2008u

/* Information codes of MPAConfigInfo. */
#define MPA_INFO_NAME 1
#define MPA_INFO_INT0 2
#define MPA_INFO_INT1 3
#define MPA_INFO_VERSION 4
#define MPA_INFO_PLATFORM 5

/* Results of MPAConfigInfo, MPAConfigLoad and MPAConfigSave. */
#define MPA_RESULT_OK 0
#define MPA_RESULT_FAILED 1

/* Results of MPAConfigDialog. */
#define MPA_DIALOG_NOT_SHOWN 1
#define MPA_DIALOG_ACCEPTED 1000
#define MPA_DIALOG_REJECTED 1001

/* Dialog flags word; bits not listed are ignored. */
#define BasicPageFlag 0x00000001u        /* show the tab "Basic Settings" */
#define FileButtonsFlag 0x00000010u      /* show the Load and Save buttons */
#define NoInitialCheckFlag 0x00000020u   /* no settings check while the dialog is built */
#define ColouredMessagesFlag 0x00000040u /* errors and warnings keep their own colours */
#define HideBannerFlag 0x00001000u       /* hide the banner */
#define LockPresetFlag 0x00002000u       /* the preset list is disabled */
#define HostApplicationFlag 0x10000000u  /* host is the host's QApplication, not a window */

/*
 * The settings record. All fields are 32-bit signed integers in the machine's byte order.
 * The first 4096 bytes are the encoder parameter block, which the encoder library receives
 * unchanged; the module interprets only its nine named fields.
 */
typedef struct MPASettings
{
    int32_t audio_mode;       /* 0 stereo, 1 joint stereo, 2 dual channel, 3 mono */
    int32_t audio_layer;      /* 1 Layer I, 2 Layer II */
    int32_t psych_model;      /* psychoacoustic model 1 or 2 */
    int32_t audio_bitrate;    /* bitrate index 1..14 of the layer's and frequency family's list */
    int32_t emphasis;         /* 0 none, 1 50/15 us, 2 reserved, 3 CCITT J.17 */
    int32_t extension;        /* private bit of the frame header, 0 or 1 */
    int32_t error_protection; /* 1 when the frames carry a CRC */
    int32_t copyright;        /* copyright bit, 0 or 1 */
    int32_t original;         /* original bit, 0 or 1 */
    uint8_t encoder_private[4060]; /* rest of the encoder parameter block */
    int32_t audio_type;            /* target stream type: the number of a preset */
    int32_t audio_frequency;       /* sampling frequency in Hz */
    uint8_t reserved[4088];        /* the host's; never written by the module */
} MPASettings;

#define MPA_SETTINGS_SIZE 8192
#define MPA_ENCODER_BLOCK_SIZE 4096

/*
 * The eleven settings of a settings file. Their keys in the section MPA_SETTINGS_SECTION are the
 * names of these fields; the module writes them in this order. MPA_SETTINGS_KEYS(X) expands to
 * X(field) for each, so that a host builds a table of its own, for example
 *   #define KEY(field) { #field, offsetof(MPASettings, field) },
 *   static const struct { const char* key; size_t offset; } keys[] = { MPA_SETTINGS_KEYS(KEY) };
 */
#define MPA_SETTINGS_SECTION "MPA Settings"
/* One key a line. */
/* clang-format off */
#define MPA_SETTINGS_KEYS(X) \
    X(audio_type)            \
    X(audio_frequency)       \
    X(audio_mode)            \
    X(audio_layer)           \
    X(psych_model)           \
    X(audio_bitrate)         \
    X(emphasis)              \
    X(extension)             \
    X(error_protection)      \
    X(copyright)             \
    X(original)
/* clang-format on */
#define MPA_SETTINGS_KEY_COUNT 11

/*
 * The layout is checked wherever the host's compiler can: static_assert from C++11,
 * _Static_assert from C11, and before them a typedef of an array whose size is negative when the
 * condition fails.
 */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define QB_CONFIG_MPA_LAYOUT(name, condition) static_assert(condition, #name)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define QB_CONFIG_MPA_LAYOUT(name, condition) _Static_assert(condition, #name)
#else
#define QB_CONFIG_MPA_LAYOUT(name, condition)                                                      \
    typedef char qb_config_mpa_layout_##name[(condition) ? 1 : -1]
#endif
QB_CONFIG_MPA_LAYOUT(size_8192, sizeof(MPASettings) == MPA_SETTINGS_SIZE);
QB_CONFIG_MPA_LAYOUT(audio_mode_at_0, offsetof(MPASettings, audio_mode) == 0);
QB_CONFIG_MPA_LAYOUT(audio_layer_at_4, offsetof(MPASettings, audio_layer) == 4);
QB_CONFIG_MPA_LAYOUT(psych_model_at_8, offsetof(MPASettings, psych_model) == 8);
QB_CONFIG_MPA_LAYOUT(audio_bitrate_at_12, offsetof(MPASettings, audio_bitrate) == 12);
QB_CONFIG_MPA_LAYOUT(emphasis_at_16, offsetof(MPASettings, emphasis) == 16);
QB_CONFIG_MPA_LAYOUT(extension_at_20, offsetof(MPASettings, extension) == 20);
QB_CONFIG_MPA_LAYOUT(error_protection_at_24, offsetof(MPASettings, error_protection) == 24);
QB_CONFIG_MPA_LAYOUT(copyright_at_28, offsetof(MPASettings, copyright) == 28);
QB_CONFIG_MPA_LAYOUT(original_at_32, offsetof(MPASettings, original) == 32);
QB_CONFIG_MPA_LAYOUT(encoder_private_at_36, offsetof(MPASettings, encoder_private) == 36);
QB_CONFIG_MPA_LAYOUT(audio_type_at_4096, offsetof(MPASettings, audio_type) == 4096);
QB_CONFIG_MPA_LAYOUT(audio_frequency_at_4100, offsetof(MPASettings, audio_frequency) == 4100);
QB_CONFIG_MPA_LAYOUT(reserved_at_4104, offsetof(MPASettings, reserved) == 4104);
#undef QB_CONFIG_MPA_LAYOUT

/* Entry point types. */
typedef void (*MPAConfigProc)(void);
typedef int32_t (*MPAConfigInfoFn)(int32_t code, void* buffer);
typedef int32_t (*MPAConfigLoadFn)(MPASettings* settings, const char* path);
typedef int32_t (*MPAConfigSaveFn)(MPASettings* settings, const char* path);
typedef int32_t (*MPAConfigDialogFn)(MPASettings* settings, uint32_t flags, void* host);
typedef MPAConfigProc (*MPAConfigGetAPIExtFn)(uint32_t id);

/* The module's only export. */
QB_CONFIG_MPA_EXPORT MPAConfigProc MPAConfigGetAPIExt(uint32_t id);

#ifdef __cplusplus
}
#endif

#endif /* QB_CONFIG_MPA_H */
