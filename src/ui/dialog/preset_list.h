// SPDX-License-Identifier: MIT
// PresetList: the dialog's preset list (the combo box presetList) over the presets of presets.h.
// Each item shows a preset's name, translated in the context "MPAEncoderDlg", and carries the
// preset's number as its item data; the items are in ascending order of their texts.
#pragma once

#include <QString>
#include <cstdint>

class QComboBox;

class PresetList
{
public:
    // Replaces the items of list by the presets. When two translated names coincide, one item
    // shows that name with the later preset's number.
    explicit PresetList(QComboBox* list);

    QComboBox* comboBox() const { return list_; }
    // The number of the item whose text is name (exact, case-sensitive); MPA_PRESET_MPEG1 for a
    // name no item shows, the empty one included.
    int32_t numberFor(const QString& name) const;
    // The text of the first item with this number, or the empty text.
    QString nameFor(int32_t number) const;
    bool contains(int32_t number) const;
    // Makes the item whose text is name current (none when no item has it) and enables or
    // disables the list, with the list's signals blocked: a program change emits nothing.
    void show(const QString& name, bool enabled);

private:
    QComboBox* list_;
};
