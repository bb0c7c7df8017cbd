// SPDX-License-Identifier: MIT
// Value tables: the texts the settings page shows for each field of MPASettings, the settings
// value of every row in both directions, and the rule that picks one of the four bitrate lists.
// Shared by the dialog logic and the MPEG audio page.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <cstdint>

#include "mpa_bitrates.h"

// Row texts, in display order, closed by a null entry. They are narrow source texts; the micro
// sign of "50/15 µs" is the Latin-1 byte 0xB5, so rows become display text through
// rowText() (Latin-1), never as UTF-8.
inline const char* const kLayerRows[] = {"Layer 1", "Layer 2", nullptr};
inline const char* const kModeRows[] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", nullptr};
inline const char* const kPsychModelRows[] = {"Model 1", "Model 2", nullptr};
inline const char* const kEmphasisRows[] = {"Off", "50/15 \xB5s", "CCITT J.17", nullptr};

// Bitrate lists in kbit/s: row r stands for the bitrate index r + 1 (the table of
// mpa_bitrates.h: ISO/IEC 11172-3 for the MPEG-1 rates, ISO/IEC 13818-3 for the lower sampling
// frequencies). Index 0 (free format) and 15 (forbidden) have no row.
constexpr int kBitrateRows = qb::mpa::kBitrateCount;

// One bitrate list as row texts (the numbers in decimal), closed by a null entry.
class BitrateRowTexts
{
public:
    explicit BitrateRowTexts(const int32_t* kbps)
    {
        for (int r = 0; r < kBitrateRows; ++r) {
            char* text = texts_[r];
            int32_t value = kbps[r];
            char digits[sizeof texts_[r]] = {};
            int count = 0;
            do {
                digits[count++] = static_cast<char>('0' + value % 10);
                value /= 10;
            } while (value > 0 && count < static_cast<int>(sizeof digits) - 1);
            for (int d = 0; d < count; ++d)
                text[d] = digits[count - 1 - d];
            text[count] = '\0';
            pointers_[r] = text;
        }
        pointers_[kBitrateRows] = nullptr;
    }
    BitrateRowTexts(const BitrateRowTexts&) = delete;
    BitrateRowTexts& operator=(const BitrateRowTexts&) = delete;

    const char* const* rows() const { return pointers_; }

private:
    char texts_[kBitrateRows][4] = {}; // at most 448: three digits and a zero
    const char* pointers_[kBitrateRows + 1] = {};
};

inline const BitrateRowTexts kBitrateRowsMpeg1Layer1{qb::mpa::bitrateList(44100, true)};
inline const BitrateRowTexts kBitrateRowsMpeg1Layer2{qb::mpa::bitrateList(44100, false)};
inline const BitrateRowTexts kBitrateRowsLsfLayer1{qb::mpa::bitrateList(22050, true)};
inline const BitrateRowTexts kBitrateRowsLsfLayer2{qb::mpa::bitrateList(22050, false)};

// A row as display text (Latin-1, untranslated).
inline QString rowText(const char* row)
{
    return QString::fromLatin1(row);
}

// A row of the layer, mode, psychoacoustic model or emphasis table as the user reads it:
// translated in the general context by the translators installed at the moment of the call.
// The translation functions take UTF-8, so the Latin-1 row passes through rowText() first. The
// page fills its lists with these texts and the dialog logic compares with the text constants
// below, which are the same lookups, so both sides see the same text in every language.
inline QString translatedRow(const char* row)
{
    return QCoreApplication::translate("QObject", rowText(row).toUtf8().constData());
}

// The text constants: each row of the layer, mode, psychoacoustic model and emphasis tables,
// translated in the general context. They are looked up at each use rather than once when the
// module is loaded: the dialog installs its translator only when it is called, and a host may
// change its own translators between two calls. Each equals translatedRow() of its table row
// (the literals are here for lupdate, which misreads the Latin-1 micro sign of the table). The
// dialog logic puts them into states and compares incoming texts with them.
// clang-format off
inline QString textLayer1() { return QObject::tr("Layer 1"); }
inline QString textLayer2() { return QObject::tr("Layer 2"); }
inline QString textStereo() { return QObject::tr("Stereo"); }
inline QString textJointStereo() { return QObject::tr("Joint Stereo"); }
inline QString textDualChannel() { return QObject::tr("Dual Channel"); }
inline QString textMono() { return QObject::tr("Mono"); }
inline QString textModel1() { return QObject::tr("Model 1"); }
inline QString textModel2() { return QObject::tr("Model 2"); }
//: Emphasis switched off
inline QString textEmphasisOff() { return QObject::tr("Off"); }
//: Emphasis with the time constants 50 and 15 microseconds (µs)
inline QString textEmphasis5015() { return QObject::tr("50/15 \xC2\xB5s"); }
inline QString textEmphasisCcitt() { return QObject::tr("CCITT J.17"); }
// clang-format on

using qb::mpa::isLowerSamplingFrequency;

// The bitrate-list rule: the lower-sampling-frequency lists at 16000, 22050 and 24000 Hz, the
// MPEG-1 lists at any other value (0 included); of the pair, the Layer I list for Layer 1.
inline const char* const* bitrateRowsFor(int32_t frequency, bool layer1)
{
    if (isLowerSamplingFrequency(frequency))
        return (layer1 ? kBitrateRowsLsfLayer1 : kBitrateRowsLsfLayer2).rows();
    return (layer1 ? kBitrateRowsMpeg1Layer1 : kBitrateRowsMpeg1Layer2).rows();
}

// Settings to text.
inline QString layerTextFor(int32_t layer)
{
    return layer == 1 ? textLayer1() : textLayer2();
}
inline QString modeTextFor(int32_t mode)
{
    switch (mode) {
    case 1:
        return textJointStereo();
    case 2:
        return textDualChannel();
    case 3:
        return textMono();
    default:
        return textStereo();
    }
}
inline QString psychModelTextFor(int32_t model)
{
    return model == 1 ? textModel1() : textModel2();
}
inline QString emphasisTextFor(int32_t emphasis)
{
    switch (emphasis) {
    case 0:
    case 2:
        return textEmphasisOff();
    case 1:
        return textEmphasis5015();
    default:
        return textEmphasisCcitt();
    }
}
// The untranslated row of bitrate index in the list the rule picks; empty outside 1 to 14.
inline QString bitrateTextFor(int32_t index, int32_t frequency, int32_t layer)
{
    if (index < 1 || index > kBitrateRows)
        return QString();
    return rowText(bitrateRowsFor(frequency, layer == 1)[index - 1]);
}

// Text to settings.
inline int32_t layerValueFrom(const QString& text)
{
    return text == textLayer1() ? 1 : 2;
}
inline int32_t modeValueFrom(const QString& text)
{
    if (text == textMono())
        return 3;
    if (text == textDualChannel())
        return 2;
    if (text == textJointStereo())
        return 1;
    return 0;
}
inline int32_t psychModelValueFrom(const QString& text)
{
    return text == textModel1() ? 1 : 2;
}
inline int32_t emphasisValueFrom(const QString& text)
{
    if (text == textEmphasisOff())
        return 0;
    if (text == textEmphasis5015())
        return 1;
    return 3;
}
// The bitrate index (row + 1) of text in the list the rule picks, or 0 when no row matches.
inline int32_t bitrateIndexFrom(const QString& text, int32_t frequency, int32_t layer)
{
    const char* const* rows = bitrateRowsFor(frequency, layer == 1);
    for (int r = 0; rows[r]; ++r) {
        if (text == rowText(rows[r]))
            return r + 1;
    }
    return 0;
}
