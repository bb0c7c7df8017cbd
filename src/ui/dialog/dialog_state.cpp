// SPDX-License-Identifier: MIT
// The dialog's side of the ConfigState exchange: change sets from the preset controls and the
// basic page are written into the working copy; the full state rebuilt from it goes back down.
// The preset controls' slots and the preset restore are here too.
#include <QComboBox>

#include "basic_page.h"
#include "encoder_interface.h"
#include "mpa_encoder_dlg.h"
#include "presets.h"
#include "value_tables.h"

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
        settings_.audio_type = presets_->numberFor(state.value(StateKey::AudioType).toString());
    if (state.contains(StateKey::Layer))
        settings_.audio_layer = layerValueFrom(state.value(StateKey::Layer).toString());
    if (state.contains(StateKey::Mode))
        settings_.audio_mode = modeValueFrom(state.value(StateKey::Mode).toString());
    if (state.contains(StateKey::AudioFrequency))
        settings_.audio_frequency = state.value(StateKey::AudioFrequency).toInt();
    // After layer and frequency: the text is looked up in the list now in force; a text the
    // list does not hold keeps the index.
    if (state.contains(StateKey::Bitrate)) {
        const int32_t index = bitrateIndexFrom(state.value(StateKey::Bitrate).toString(),
                                               settings_.audio_frequency, settings_.audio_layer);
        if (index)
            settings_.audio_bitrate = index;
    }
    if (state.contains(StateKey::PsychModel))
        settings_.psych_model = psychModelValueFrom(state.value(StateKey::PsychModel).toString());
    if (state.contains(StateKey::Emphasis))
        settings_.emphasis = emphasisValueFrom(state.value(StateKey::Emphasis).toString());
    if (state.contains(StateKey::Private))
        settings_.extension = flagValue(state, StateKey::Private);
    if (state.contains(StateKey::ErrorProtection))
        settings_.error_protection = flagValue(state, StateKey::ErrorProtection);
    if (state.contains(StateKey::Copyright))
        settings_.copyright = flagValue(state, StateKey::Copyright);
    if (state.contains(StateKey::Original))
        settings_.original = flagValue(state, StateKey::Original);
}

void MPAEncoderDlg::updateControls()
{
    // Once per call: a normalised value that is no preset either waits for the next call.
    if (!presets_->contains(settings_.audio_type))
        settings_.audio_type = normalizeStreamType(settings_.audio_type);
    // Exact, case-sensitive match; no match leaves the list without a current item.
    presets_->show(presets_->nameFor(settings_.audio_type), !(flags_ & LockPresetFlag));

    ConfigState state;
    state.insert(StateKey::Layer, layerTextFor(settings_.audio_layer));
    state.insert(StateKey::Mode, modeTextFor(settings_.audio_mode));
    state.insert(StateKey::PsychModel, psychModelTextFor(settings_.psych_model));
    state.insert(StateKey::Emphasis, emphasisTextFor(settings_.emphasis));
    state.insert(StateKey::AudioFrequency, settings_.audio_frequency);
    state.insert(
        StateKey::Bitrate,
        bitrateTextFor(settings_.audio_bitrate, settings_.audio_frequency, settings_.audio_layer));
    state.insert(StateKey::Private, settings_.extension);
    state.insert(StateKey::ErrorProtection, settings_.error_protection);
    state.insert(StateKey::Copyright, settings_.copyright);
    state.insert(StateKey::Original, settings_.original);
    if (basicSettingsPage_)
        basicSettingsPage_->setState(state);
}

void MPAEncoderDlg::restorePreset(const QString& name)
{
    settings_.audio_type = presets_->numberFor(name);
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
                  presets_->comboBox()->currentText(), true);
    emit stateChanged(change);
}
