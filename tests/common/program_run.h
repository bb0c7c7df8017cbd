// SPDX-License-Identifier: MIT
// Runs a program of the build to its end and keeps what it said: for the tests that drive
// mpa-config and the probes as a user or a script would.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

struct ProgramRun
{
    int code = -1; // the exit code; -2 when it crashed, -1 when it did not end in time
    QString out;
    QString err;
};

inline ProgramRun
runProgram(const QString& program, const QStringList& args,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
           const QString& workingFolder = QString())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
