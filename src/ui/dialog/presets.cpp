// SPDX-License-Identifier: MIT
#include "presets.h"

#include <QtGlobal>

#include "qb_enc_mpa.h"

// Holds the preset names with their numbers and translates foreign stream-type codes into values
// the dialog can use. The names stay in source form here and are translated when PresetList builds
// its rows, while the code table is read only by normalizeStreamType. Both tables are constant, so
// nothing has to be initialised in a certain order by the callers. The macro merely marks a name
// for the translation tools and leaves the string as it is; its context must equal the one
// PresetList passes to translate, or the name appears untranslated.
const PresetDefinition kPresetDefinitions[] = {
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "AVC HD"), MPA_PRESET_AVC_HD},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-1"), MPA_PRESET_MPEG1},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-1 VideoCD"), MPA_PRESET_MPEG1_VCD},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-1 DVD"), MPA_PRESET_MPEG1_DVD},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-1 DVD-VR"), MPA_PRESET_MPEG1_DVD_VR},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2"), MPA_PRESET_MPEG2},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 SuperVCD"), MPA_PRESET_MPEG2_SVCD},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 DVD"), MPA_PRESET_MPEG2_DVD},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 DVD-VR"), MPA_PRESET_MPEG2_DVD_VR},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 DVB"), MPA_PRESET_MPEG2_DVB},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 MICROMV"), MPA_PRESET_MPEG2_MICROMV},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 DVHS"), MPA_PRESET_MPEG2_DVHS},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 ATSC"), MPA_PRESET_MPEG2_ATSC},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 ATSC high"), MPA_PRESET_MPEG2_ATSC_HI},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 HDV HD1"), MPA_PRESET_MPEG2_HDV_HD1},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 HDV HD2"), MPA_PRESET_MPEG2_HDV_HD2},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 D10"), MPA_PRESET_MPEG2_D10},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 CableLabs"), MPA_PRESET_MPEG2_CABLELABS},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 HD DVD"), MPA_PRESET_MPEG2_HD_DVD},
    {QT_TRANSLATE_NOOP("MPAEncoderDlg", "MPEG-2 Blu-ray Disc"), MPA_PRESET_MPEG2_BLURAY},
};
// Taken from the array itself, so a new row is counted without further edits; the 20 rows above
// give 20.
const int kPresetDefinitionCount = int(sizeof kPresetDefinitions / sizeof kPresetDefinitions[0]);

// Stream-type codes of hosts and settings files. The results 16, 17, 20, 21, 22 and 26 are codes
// of this table again, no preset numbers; the row for 23 never takes effect, since 23 is itself a
// preset number.
const StreamTypeMapping kStreamTypeMappings[] = {
    {16, MPA_PRESET_MPEG2_DVD_VR},
    {17, MPA_PRESET_MPEG1_DVD_VR},
    {20, MPA_PRESET_MPEG2_D10},
    {21, MPA_PRESET_MPEG2_D10},
    {23, MPA_PRESET_MPEG2_D10},
    {26, MPA_PRESET_MPEG2_BLURAY},
    {0x1000, MPA_PRESET_MPEG1_VCD},
    {0x1001, MPA_PRESET_MPEG2_SVCD},
    {0x1010, MPA_PRESET_MPEG2_DVD},
    {0x1011, MPA_PRESET_MPEG1_DVD},
    {0x1012, MPA_PRESET_MPEG2_DVD_VR},
    {0x1013, MPA_PRESET_MPEG1_DVD_VR},
    {0x1014, 16},
    {0x1015, 17},
    {0x1020, MPA_PRESET_MPEG2_DVB},
    {0x1021, MPA_PRESET_MPEG2_MICROMV},
    {0x1022, MPA_PRESET_MPEG2_DVHS},
    {0x1023, MPA_PRESET_MPEG2_ATSC},
    {0x1024, MPA_PRESET_MPEG2_ATSC_HI},
    {0x1025, MPA_PRESET_MPEG2_CABLELABS},
    {0x1030, MPA_PRESET_MPEG2_HDV_HD1},
    {0x1031, MPA_PRESET_MPEG2_HDV_HD2},
    {0x1040, 20},
    {0x1041, 21},
    {0x1042, 22},
    {0x1043, MPA_PRESET_MPEG2_D10},
    {0x2000, MPA_PRESET_MPEG2_HD_DVD},
    {0x2800, MPA_PRESET_AVC_HD},
    {0x3000, 26},
    {0x3001, MPA_PRESET_MPEG2_BLURAY},
};
const int kStreamTypeMappingCount = int(sizeof kStreamTypeMappings / sizeof kStreamTypeMappings[0]);

// Looks the code up once and returns the row's value as it stands, without feeding it back in:
// 0x1000 gives MPA_PRESET_MPEG1_VCD, but 0x1014 gives 16 and not the preset of row 16.
int32_t normalizeStreamType(int32_t streamType)
{
    for (int i = 0; i < kStreamTypeMappingCount; ++i) {
        // The first matching row wins, so a second row for the same code would have no effect.
        if (kStreamTypeMappings[i].streamType == streamType)
            return kStreamTypeMappings[i].preset;
    }
    // A preset number that has no row ends here too and would turn into MPEG-2, so the dialog's
    // constructor calls this only for values its preset list does not contain.
    return MPA_PRESET_MPEG2;
}
