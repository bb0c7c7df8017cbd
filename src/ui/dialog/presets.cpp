// SPDX-License-Identifier: MIT
#include "presets.h"

#include <QComboBox>

#include "encoder_interface.h"
#include "mpa_encoder_dlg.h"
#include "qb_enc_mpa.h"
#include "ui_mpa_encoder_dlg.h"

const PresetDefinition presetDefinitions[] = {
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
const int presetDefinitionCount = int(sizeof presetDefinitions / sizeof presetDefinitions[0]);

// The row for 23 never takes effect: 23 is itself a preset number.
const StreamTypeMapping streamTypeMappings[] = {
    {16, 14},     {17, 15},     {20, 23},     {21, 23},     {23, 23},     {26, 27},
    {0x1000, 1},  {0x1001, 3},  {0x1010, 4},  {0x1011, 13}, {0x1012, 14}, {0x1013, 15},
    {0x1014, 16}, {0x1015, 17}, {0x1020, 8},  {0x1021, 9},  {0x1022, 10}, {0x1023, 11},
    {0x1024, 12}, {0x1025, 24}, {0x1030, 18}, {0x1031, 19}, {0x1040, 20}, {0x1041, 21},
    {0x1042, 22}, {0x1043, 23}, {0x2000, 25}, {0x2800, 44}, {0x3000, 26}, {0x3001, 27},
};
const int streamTypeMappingCount = int(sizeof streamTypeMappings / sizeof streamTypeMappings[0]);

int32_t normalizeStreamType(int32_t streamType)
{
    for (int i = 0; i < streamTypeMappingCount; ++i) {
        if (streamTypeMappings[i].streamType == streamType)
            return streamTypeMappings[i].preset;
    }
    return MPA_PRESET_MPEG2;
}

void MPAEncoderDlg::fillPresets()
{
    // When two translated names coincide, the later number replaces the earlier.
    for (int i = 0; i < presetDefinitionCount; ++i)
        presetIds_.insert(tr(presetDefinitions[i].name), presetDefinitions[i].number);
}

int32_t MPAEncoderDlg::presetNumberFor(const QString& name) const
{
    // A name the map does not hold (the empty one included) stands for "MPEG-1".
    return presetIds_.value(name, MPA_PRESET_MPEG1);
}

QString MPAEncoderDlg::presetNameFor(int32_t number) const
{
    for (auto it = presetIds_.cbegin(); it != presetIds_.cend(); ++it) {
        if (it.value() == number)
            return it.key();
    }
    return QString();
}

bool MPAEncoderDlg::isPresetNumber(int32_t number) const
{
    for (const int32_t value : presetIds_) {
        if (value == number)
            return true;
    }
    return false;
}

void MPAEncoderDlg::restorePreset(const QString& name)
{
    settings_.audio_type = presetNumberFor(name);
    // The library fills the encoder parameter block; its result carries nothing for us.
    encoderAudioDefaults(&settings_, settings_.audio_type);
}

void MPAEncoderDlg::slotChangePreset(const QString& name)
{
    ConfigState change;
    change.insert(controlKeys_.value(qobject_cast<QWidget*>(sender())), name, true);
    emit stateChanged(change);
}

void MPAEncoderDlg::slotRestorePreset()
{
    ConfigState change;
    // currentText() is empty while the list has no current item.
    change.insert(controlKeys_.value(qobject_cast<QWidget*>(sender())),
                  ui_->presetList->currentText(), true);
    emit stateChanged(change);
}
