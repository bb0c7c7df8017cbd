// SPDX-License-Identifier: MIT
// Helpers shared by the configuration store tests: files in a temporary folder, an owning
// handle for a line list, and a readable dump of a list.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "config_line.h"
#include "line_ends.h"

namespace cfgtest {

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QString fixturePath(const char* name)
{
    return QStringLiteral(QB_CONFIG_FIXTURES "/") + QLatin1String(name);
}

// Owns a list until it is handed to the writer.
class Lines
{
public:
    explicit Lines(ConfigLine* lines = nullptr) : lines_(lines) {}
    ~Lines() { cfgFreeLines(lines_); }
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;

    ConfigLine* get() const { return lines_; }
    ConfigLine* release()
    {
        ConfigLine* lines = lines_;
        lines_ = nullptr;
        return lines;
    }

private:
    ConfigLine* lines_;
};

// One line per ConfigLine: "S|name|comment", "K|key|value|comment" or "O|text".
inline QStringList dump(const ConfigLine* lines)
{
    QStringList out;
    for (const ConfigLine* line = lines; line; line = line->next) {
        const QString name = QString::fromLatin1(line->name);
        switch (line->kind) {
        case kCfgSectionLine:
            out << QStringLiteral("S|%1|%2").arg(name, QString::fromLatin1(line->comment));
            break;
        case kCfgKeyLine:
            out << QStringLiteral("K|%1|%2|%3")
                       .arg(name, QString::fromLatin1(line->value),
                            QString::fromLatin1(line->comment));
            break;
        default:
            out << QStringLiteral("O|%1").arg(name);
            break;
        }
    }
    return out;
}

// Reads bytes as a file, through a file in dir.
inline ConfigLine* readText(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("input.cfg"));
    if (!writeBytes(path, bytes))
        return nullptr;
    return cfgReadFile(QFile::encodeName(path).constData());
}

// Writes the list to a file in dir (freeing it) and returns the file's bytes, its line ends as
// "\n" (writtenLines).
inline QByteArray writeText(const QTemporaryDir& dir, ConfigLine* lines, int32_t aligned)
{
    const QString path = dir.filePath(QStringLiteral("output.cfg"));
    QFile::remove(path);
    if (cfgWriteFile(lines, QFile::encodeName(path).constData(), aligned) != 0)
        return QByteArray("<write failed>");
    return writtenLines(readBytes(path));
}

// Reads bytes as a file and writes them back.
inline QByteArray rewrite(const QTemporaryDir& dir, const QByteArray& bytes, int32_t aligned)
{
    return writeText(dir, readText(dir, bytes), aligned);
}

} // namespace cfgtest
