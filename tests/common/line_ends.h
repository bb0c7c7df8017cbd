// SPDX-License-Identifier: MIT
// Settings files are written with the system's line end: "\r\n" on Windows, "\n" elsewhere.
// Tests state what a written file holds with "\n" and compare through writtenLines.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// The bytes of a written file with the system's line end turned into "\n". On Windows a file in
// which any line ends in a bare "\n" comes back as it is, so that the comparison shows it.
inline QByteArray writtenLines(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    if (bytes.count("\r\n") == bytes.count('\n'))
        return QByteArray(bytes).replace("\r\n", "\n");
#endif
    return bytes;
}
