// SPDX-License-Identifier: MIT
// Helpers shared by the page tests: a translator that answers from a fixed table, installed for
// the life of a guard, and a full state built from settings values the way the dialog does.
#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QStringList>
#include <QTranslator>

#include "config_state.h"
#include "mnemonic_text.h"
#include "value_tables.h"

// Translates (context, UTF-8 source) pairs from a table; everything else stays untranslated.
class TableTranslator : public QTranslator
{
public:
    void add(const char* context, const QByteArray& source, const QString& translation)
    {
        table.insert({QByteArray(context), source}, translation);
    }
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override
    {
        return table.value({QByteArray(context), QByteArray(sourceText)});
    }
    bool isEmpty() const override { return false; }

private:
    QHash<QPair<QByteArray, QByteArray>, QString> table;
};

// Installs a translator and removes it again when the guard goes.
class TranslatorGuard
{
public:
    explicit TranslatorGuard(QTranslator* installed) : translator(installed)
    {
        QCoreApplication::installTranslator(translator);
    }
    ~TranslatorGuard() { QCoreApplication::removeTranslator(translator); }
    TranslatorGuard(const TranslatorGuard&) = delete;
    TranslatorGuard& operator=(const TranslatorGuard&) = delete;

private:
    QTranslator* translator;
};

// The audio fields of a settings record, and the full state the dialog sends down for them.
struct AudioSettings
{
    int32_t layer = 2;
    int32_t mode = 0;
    int32_t frequency = 48000;
    int32_t bitrate = 12;
    int32_t psychModel = 1;
    int32_t emphasis = 0;
    int32_t extension = 0;
    int32_t errorProtection = 0;
    int32_t copyright = 0;
    int32_t original = 0;

    ConfigState state() const
    {
        ConfigState s;
        s.insert(StateKey::Layer, layerTextFor(layer));
        s.insert(StateKey::Mode, modeTextFor(mode));
        s.insert(StateKey::AudioFrequency, frequency);
        s.insert(StateKey::Bitrate, bitrateTextFor(bitrate, frequency, layer));
        s.insert(StateKey::PsychModel, psychModelTextFor(psychModel));
        s.insert(StateKey::Emphasis, emphasisTextFor(emphasis));
        s.insert(StateKey::Private, extension);
        s.insert(StateKey::ErrorProtection, errorProtection);
        s.insert(StateKey::Copyright, copyright);
        s.insert(StateKey::Original, original);
        return s;
    }

    // Applies a change set: layer, mode and frequency before the bitrate; a bitrate text that
    // the list in force does not hold keeps the index.
    void apply(const ConfigState& change)
    {
        if (change.contains(StateKey::Layer))
            layer = layerValueFrom(change.value(StateKey::Layer).toString());
        if (change.contains(StateKey::Mode))
            mode = modeValueFrom(change.value(StateKey::Mode).toString());
        if (change.contains(StateKey::AudioFrequency))
            frequency = change.value(StateKey::AudioFrequency).toInt();
        if (change.contains(StateKey::Bitrate)) {
            const int32_t index =
                bitrateIndexFrom(change.value(StateKey::Bitrate).toString(), frequency, layer);
            if (index)
                bitrate = index;
        }
        if (change.contains(StateKey::PsychModel))
            psychModel = psychModelValueFrom(change.value(StateKey::PsychModel).toString());
        if (change.contains(StateKey::Emphasis))
            emphasis = emphasisValueFrom(change.value(StateKey::Emphasis).toString());
        if (change.contains(StateKey::Private))
            extension = change.value(StateKey::Private).toBool() ? 1 : 0;
        if (change.contains(StateKey::ErrorProtection))
            errorProtection = change.value(StateKey::ErrorProtection).toBool() ? 1 : 0;
        if (change.contains(StateKey::Copyright))
            copyright = change.value(StateKey::Copyright).toBool() ? 1 : 0;
        if (change.contains(StateKey::Original))
            original = change.value(StateKey::Original).toBool() ? 1 : 0;
    }
};

inline QStringList itemTexts(const QComboBox* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->itemText(row);
    return texts;
}
