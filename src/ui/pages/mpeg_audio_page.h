// SPDX-License-Identifier: MIT
// MPEGAudioPage: the audio-format controls (layer, mode, bitrate, psychoacoustic model and
// emphasis lists, and the private, copyright, error protection and original bits). It never
// touches the settings record: it shows the ConfigState pushed into it with setState() and
// reports each user action as a change set through stateChanged().
#pragma once

#include <QFrame>
#include <QMap>
#include <QString>

#include "config_state.h"
#include "ui_mpeg_audio_page.h"

class QComboBox;

class MPEGAudioPage : public QFrame
{
    Q_OBJECT

public:
    explicit MPEGAudioPage(QWidget* parent = nullptr);
    ~MPEGAudioPage() override;

    // Fills the layer, mode, psychoacoustic model and emphasis lists; each shows its first row.
    // The bitrate list stays empty until the first setState().
    void initLists();
    // Shows a full state: rebuilds the bitrate list for its layer and sampling frequency and sets
    // every control. Controls are set with their signals blocked, so this emits nothing.
    void setState(const ConfigState& state);

signals:
    void stateChanged(const ConfigState& state);

public slots:
    void slotChangeLayer(const QString& text);
    void slotChangeMode(const QString& text);
    void slotChangeBitrate(const QString& text);
    void slotChangePsychModel(const QString& text);
    void slotChangeEmphasis(const QString& text);
    void slotTogglePrivateBit(bool on);
    void slotToggleCopyrightBit(bool on);
    void slotToggleErrorProtectionBit(bool on);
    void slotToggleOriginalBit(bool on);

private:
    // Refills bitrateList with the list the bitrate-list rule picks from the state's
    // "Audio Frequency" and "Layer" entries.
    void updateBitrateList(const ConfigState& state);
    // Selects the row of list whose text equals its entry's value, exactly; no match selects
    // none. Enables the list by the entry's flag.
    void updateComboBox(QComboBox* list, const ConfigState& state);
    void updateCheckBox(QCheckBox* box, const ConfigState& state);
    // A change set holding the entry of the control that sent the current signal.
    void emitChange(const QVariant& value);

    Ui::IMPEGAudioPage ui_;
    // Each control's state key; filled once in the constructor.
    QMap<QWidget*, QString> controlKeys_;
    // The bitrate table the list holds now (null while it is empty), so that a state that keeps
    // the layer and frequency family does not refill the list with the same rows.
    const char* const* bitrateRowsShown_ = nullptr;
};
