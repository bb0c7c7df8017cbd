// SPDX-License-Identifier: MIT
#include "preset_list.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>
#include <vector>

#include "presets.h"
#include "qb_enc_mpa.h"

namespace {

// Fills a combo box with the translated presets and then treats that box as the only store, so
// lookups between name and number search its items and no second table can drift from what is
// shown. Names are matched whole and with case, because one preset name can be the beginning of
// another, as "MPEG-2" is of "MPEG-2 DVD".
constexpr Qt::MatchFlags kExactText = Qt::MatchExactly | Qt::MatchCaseSensitive;

} // namespace

PresetList::PresetList(QComboBox* list) : list_(list)
{
    std::vector<std::pair<QString, int32_t>> rows;
    rows.reserve(std::size_t(kPresetDefinitionCount));
    for (int i = 0; i < kPresetDefinitionCount; ++i) {
        rows.emplace_back(QCoreApplication::translate("MPAEncoderDlg", kPresetDefinitions[i].name),
                          kPresetDefinitions[i].number);
    }
    // Ascending by the toolkit's comparison of the texts; among equal texts the later preset
    // stays, as the one that was defined last.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Clearing the box and adding its first item both change the current index, which would
    // otherwise reach connected slots as a selection.
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Equal texts are neighbours after the sort, so skipping a row whose successor has the
        // same text keeps the last of them: A, B, B gives A and the second B.
        if (i + 1 < rows.size() && rows[i + 1].first == rows[i].first)
            continue;
        list_->addItem(rows[i].first, int(rows[i].second));
    }
}

int32_t PresetList::numberFor(const QString& name) const
{
    const int row = list_->findText(name, kExactText);
    return row < 0 ? MPA_PRESET_MPEG1 : int32_t(list_->itemData(row).toInt());
}

QString PresetList::nameFor(int32_t number) const
{
    const int row = list_->findData(int(number));
    return row < 0 ? QString() : list_->itemText(row);
}

bool PresetList::contains(int32_t number) const
{
    return list_->findData(int(number)) >= 0;
}

void PresetList::show(const QString& name, bool enabled)
{
    const QSignalBlocker blocker(list_);
    // An unknown name gives row -1, which leaves the box without a current item.
    list_->setCurrentIndex(list_->findText(name, kExactText));
    list_->setEnabled(enabled);
}
