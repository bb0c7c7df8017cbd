// SPDX-License-Identifier: MIT
#include "mpeg_audio_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QSignalBlocker>

#include "value_tables.h"

namespace {

// Appends the rows of the layer, mode, psychoacoustic model or emphasis table as the text
// constants show them (translated in the general context), so that a row the user chooses is
// the very text the dialog logic compares with.
void appendTableRows(QComboBox* list, const char* const* rows)
{
    for (int r = 0; rows[r]; ++r)
        list->addItem(translatedRow(rows[r]));
}

// Appends the rows of a bitrate list, each translated in the page's context. The translations
// keep them as numbers: the dialog logic compares them with the untranslated rows.
void appendBitrateRows(QComboBox* list, const char* const* rows)
{
    for (int r = 0; rows[r]; ++r)
        list->addItem(QCoreApplication::translate("MPEGAudioPage", rows[r]));
}

} // namespace

MPEGAudioPage::MPEGAudioPage(QWidget* parent) : QFrame(parent)
{
    ui_.setupUi(this);

    controlKeys_.insert(ui_.layerList, StateKey::Layer);
    controlKeys_.insert(ui_.modeList, StateKey::Mode);
    controlKeys_.insert(ui_.bitrateList, StateKey::Bitrate);
    controlKeys_.insert(ui_.psychList, StateKey::PsychModel);
    controlKeys_.insert(ui_.emphasisList, StateKey::Emphasis);
    controlKeys_.insert(ui_.privateCheck, StateKey::Private);
    controlKeys_.insert(ui_.copyrightCheck, StateKey::Copyright);
    controlKeys_.insert(ui_.crcCheck, StateKey::ErrorProtection);
    controlKeys_.insert(ui_.originalCheck, StateKey::Original);

    // The lists report only the user's choices (textActivated), never programmatic changes.
    connect(ui_.layerList, &QComboBox::textActivated, this, &MPEGAudioPage::slotChangeLayer);
    connect(ui_.modeList, &QComboBox::textActivated, this, &MPEGAudioPage::slotChangeMode);
    connect(ui_.bitrateList, &QComboBox::textActivated, this, &MPEGAudioPage::slotChangeBitrate);
    connect(ui_.psychList, &QComboBox::textActivated, this, &MPEGAudioPage::slotChangePsychModel);
    connect(ui_.emphasisList, &QComboBox::textActivated, this, &MPEGAudioPage::slotChangeEmphasis);
    connect(ui_.privateCheck, &QCheckBox::toggled, this, &MPEGAudioPage::slotTogglePrivateBit);
    connect(ui_.copyrightCheck, &QCheckBox::toggled, this, &MPEGAudioPage::slotToggleCopyrightBit);
    connect(ui_.crcCheck, &QCheckBox::toggled, this, &MPEGAudioPage::slotToggleErrorProtectionBit);
    connect(ui_.originalCheck, &QCheckBox::toggled, this, &MPEGAudioPage::slotToggleOriginalBit);
}

MPEGAudioPage::~MPEGAudioPage() = default;

void MPEGAudioPage::initLists()
{
    ui_.layerList->clear();
    ui_.modeList->clear();
    ui_.bitrateList->clear();
    bitrateRowsShown_ = nullptr;
    ui_.psychList->clear();
    ui_.emphasisList->clear();

    // A list that was empty makes its first appended row current.
    appendTableRows(ui_.layerList, kLayerRows);
    appendTableRows(ui_.modeList, kModeRows);
    appendTableRows(ui_.psychList, kPsychModelRows);
    appendTableRows(ui_.emphasisList, kEmphasisRows);
}

void MPEGAudioPage::setState(const ConfigState& state)
{
    updateBitrateList(state);

    updateComboBox(ui_.layerList, state);
    updateComboBox(ui_.modeList, state);
    updateComboBox(ui_.bitrateList, state);
    updateComboBox(ui_.psychList, state);
    updateComboBox(ui_.emphasisList, state);

    updateCheckBox(ui_.privateCheck, state);
    updateCheckBox(ui_.copyrightCheck, state);
    updateCheckBox(ui_.crcCheck, state);
    updateCheckBox(ui_.originalCheck, state);
}

void MPEGAudioPage::updateBitrateList(const ConfigState& state)
{
    // Programmatic changes do not fire textActivated, so no blocking is needed here.
    const int frequency = state.value(StateKey::AudioFrequency).toInt();
    const bool layer1 = state.value(StateKey::Layer).toString() == textLayer1();
    const char* const* rows = bitrateRowsFor(frequency, layer1);
    // The same rows again: the list already holds them (the selection is set afterwards).
    if (rows == bitrateRowsShown_ && ui_.bitrateList->count() == kBitrateRows)
        return;
    ui_.bitrateList->clear();
    appendBitrateRows(ui_.bitrateList, rows);
    bitrateRowsShown_ = rows;
}

void MPEGAudioPage::updateComboBox(QComboBox* list, const ConfigState& state)
{
    const QString key = controlKeys_.value(list);
    const QSignalBlocker blocker(list);
    const QString text = state.value(key).toString();
    int current = -1;
    for (int row = 0; row < list->count(); ++row) {
        if (list->itemText(row) == text) {
            current = row;
            break;
        }
    }
    list->setCurrentIndex(current);
    list->setEnabled(state.enabled(key));
}

void MPEGAudioPage::updateCheckBox(QCheckBox* box, const ConfigState& state)
{
    const QString key = controlKeys_.value(box);
    const QSignalBlocker blocker(box);
    // The flags come down as the integer of the settings field (nonzero is true) and go up as
    // truth values; an absent entry reads as false.
    box->setChecked(state.value(key).toBool());
    box->setEnabled(state.enabled(key));
}

void MPEGAudioPage::emitChange(const QVariant& value)
{
    ConfigState change;
    change.insert(controlKeys_.value(qobject_cast<QWidget*>(sender())), value, true);
    emit stateChanged(change);
}

void MPEGAudioPage::slotChangeLayer(const QString& text)
{
    ConfigState change;
    change.insert(controlKeys_.value(qobject_cast<QWidget*>(sender())), text, true);
    // The change set carries no sampling frequency, so until the dialog answers with the full
    // state the bitrate list shows the MPEG-1 list of the chosen layer.
    updateBitrateList(change);
    emit stateChanged(change);
}

void MPEGAudioPage::slotChangeMode(const QString& text)
{
    emitChange(text);
}

void MPEGAudioPage::slotChangeBitrate(const QString& text)
{
    emitChange(text);
}

void MPEGAudioPage::slotChangePsychModel(const QString& text)
{
    emitChange(text);
}

void MPEGAudioPage::slotChangeEmphasis(const QString& text)
{
    emitChange(text);
}

void MPEGAudioPage::slotTogglePrivateBit(bool on)
{
    emitChange(on);
}

void MPEGAudioPage::slotToggleCopyrightBit(bool on)
{
    emitChange(on);
}

void MPEGAudioPage::slotToggleErrorProtectionBit(bool on)
{
    emitChange(on);
}

void MPEGAudioPage::slotToggleOriginalBit(bool on)
{
    emitChange(on);
}
