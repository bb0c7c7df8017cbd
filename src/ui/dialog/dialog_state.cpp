// SPDX-License-Identifier: MIT
// The dialog's side of the ConfigState exchange: change sets from the preset controls and the
// basic page are written into the working copy; the full state rebuilt from it goes back down.
#include <QComboBox>
#include <QSignalBlocker>

#include "mpa_encoder_dlg.h"
#include "presets.h"
#include "basic_page.h"
#include "value_tables.h"
#include "ui_mpa_encoder_dlg.h"

namespace {

int32_t flagValue(const ConfigState& state, const QString& key)
{
    return state.value(key).toBool() ? 1 : 0;
}

} // namespace

void MPAEncoderDlg::slotReceiveState(const ConfigState& state)
{
    applyState(state);
    updateControls();
    // The verdict matters only to OK; the check rewrites the info window.
    checkSettings();
}

void MPAEncoderDlg::applyState(const ConfigState& state)
{
    // A restore replaces the whole parameter block; nothing else of the state counts then.
    if (state.contains(StateKey::RestorePreset)) {
        restorePreset(state.value(StateKey::RestorePreset).toString());
        return;
    }
    if (state.contains(StateKey::AudioType))
        settings.audio_type = presetNumberFor(state.value(StateKey::AudioType).toString());
    if (state.contains(StateKey::Layer))
        settings.audio_layer = layerValueFrom(state.value(StateKey::Layer).toString());
    if (state.contains(StateKey::Mode))
        settings.audio_mode = modeValueFrom(state.value(StateKey::Mode).toString());
    if (state.contains(StateKey::AudioFrequency))
        settings.audio_frequency = state.value(StateKey::AudioFrequency).toInt();
    // After layer and frequency: the text is looked up in the list now in force; a text the
    // list does not hold keeps the index.
    if (state.contains(StateKey::Bitrate)) {
        const int32_t index = bitrateIndexFrom(state.value(StateKey::Bitrate).toString(),
                                               settings.audio_frequency, settings.audio_layer);
        if (index)
            settings.audio_bitrate = index;
    }
    if (state.contains(StateKey::PsychModel))
        settings.psych_model = psychModelValueFrom(state.value(StateKey::PsychModel).toString());
    if (state.contains(StateKey::Emphasis))
        settings.emphasis = emphasisValueFrom(state.value(StateKey::Emphasis).toString());
    if (state.contains(StateKey::Private))
        settings.extension = flagValue(state, StateKey::Private);
    if (state.contains(StateKey::ErrorProtection))
        settings.error_protection = flagValue(state, StateKey::ErrorProtection);
    if (state.contains(StateKey::Copyright))
        settings.copyright = flagValue(state, StateKey::Copyright);
    if (state.contains(StateKey::Original))
        settings.original = flagValue(state, StateKey::Original);
}

void MPAEncoderDlg::updateControls()
{
    // Once per call: a normalised value that is no preset either waits for the next call.
    if (!isPresetNumber(settings.audio_type))
        settings.audio_type = normalizeStreamType(settings.audio_type);

    ConfigState presetState;
    presetState.insert(StateKey::AudioType, presetNameFor(settings.audio_type),
                       !(flags & LockPresetFlag));
    applyToPresetList(presetState);

    ConfigState state;
    state.insert(StateKey::Layer, layerTextFor(settings.audio_layer));
    state.insert(StateKey::Mode, modeTextFor(settings.audio_mode));
    state.insert(StateKey::PsychModel, psychModelTextFor(settings.psych_model));
    state.insert(StateKey::Emphasis, emphasisTextFor(settings.emphasis));
    state.insert(StateKey::AudioFrequency, settings.audio_frequency);
    state.insert(StateKey::Bitrate, bitrateTextFor(settings.audio_bitrate, settings.audio_frequency,
                                                   settings.audio_layer));
    state.insert(StateKey::Private, settings.extension);
    state.insert(StateKey::ErrorProtection, settings.error_protection);
    state.insert(StateKey::Copyright, settings.copyright);
    state.insert(StateKey::Original, settings.original);
    if (basicSettingsPage)
        basicSettingsPage->setState(state);
}

void MPAEncoderDlg::applyToPresetList(const ConfigState& state)
{
    QComboBox* list = ui->presetList;
    const QString key = controlKeys.value(list);
    const QSignalBlocker blocker(list);
    // Exact, case-sensitive match; no match leaves the list without a current item.
    list->setCurrentIndex(
        list->findText(state.value(key).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    list->setEnabled(state.enabled(key));
}
