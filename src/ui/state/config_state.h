// SPDX-License-Identifier: MIT
// ConfigState: the only message between the dialog and its controls. A map from a key text
// ("Layer", "Error Protection", ...) to an entry with a value and an enabled flag. A control sends
// a change set (a state holding only the entry the user changed) up; the dialog sends the full
// state, rebuilt from its working copy, down.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

struct ConfigEntry
{
    QVariant value;
    bool enabled = true;

    bool operator==(const ConfigEntry& other) const
    {
        return value == other.value && enabled == other.enabled;
    }
};

class ConfigState
{
public:
    // Inserts or replaces the entry of key.
    void insert(const QString& key, const QVariant& value, bool enabled = true)
    {
        entries_.insert(key, ConfigEntry{value, enabled});
    }
    // The entry of key; an absent key gives a null value, enabled.
    ConfigEntry entry(const QString& key) const { return entries_.value(key); }
    // The value of key, or fallback when the state does not hold key.
    QVariant value(const QString& key, const QVariant& fallback = QVariant()) const
    {
        auto it = entries_.constFind(key);
        return it == entries_.constEnd() ? fallback : it->value;
    }
    bool enabled(const QString& key) const { return entry(key).enabled; }
    bool contains(const QString& key) const { return entries_.contains(key); }
    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }
    QList<QString> keys() const { return entries_.keys(); }

    bool operator==(const ConfigState& other) const { return entries_ == other.entries_; }
    bool operator!=(const ConfigState& other) const { return !(*this == other); }

private:
    QMap<QString, ConfigEntry> entries_;
};

// State keys. Every control is bound to one of these texts, never to a settings field. They are
// the names of an enumeration (of texts), hence named like enumerators.
struct StateKey
{
    static inline const QString AudioType = QStringLiteral("Audio Type");
    static inline const QString RestorePreset = QStringLiteral("Restore Preset");
    static inline const QString Layer = QStringLiteral("Layer");
    static inline const QString Mode = QStringLiteral("Mode");
    static inline const QString AudioFrequency = QStringLiteral("Audio Frequency");
    static inline const QString Bitrate = QStringLiteral("Bitrate");
    static inline const QString PsychModel = QStringLiteral("Psych Model");
    static inline const QString Emphasis = QStringLiteral("Emphasis");
    static inline const QString Private = QStringLiteral("Private");
    static inline const QString ErrorProtection = QStringLiteral("Error Protection");
    static inline const QString Copyright = QStringLiteral("Copyright");
    static inline const QString Original = QStringLiteral("Original");
};
