// SPDX-License-Identifier: MIT
// A test that needs a tool, library or locale the machine lacks. On a developer's machine it is
// skipped, with the reason; where the environment variable CI is set (the README's test command
// installs everything such a test needs), it fails instead, so that nothing missing passes.
#pragma once

#include <QByteArray>
#include <QTest>
#include <QtGlobal>

// True when the tests run under continuous integration: CI set to anything but the empty text.
inline bool qbRunsInCi()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

// Skips the current test with `reason` (text or a const char*), or fails it under CI. Use in
// place of QSKIP wherever a tool (or another prerequisite the test command installs) is missing.
#define QB_MISSING_TOOL(reason)                                                                    \
    do {                                                                                           \
        const QByteArray qbMissingReason(reason);                                                  \
        if (qbRunsInCi())                                                                          \
            QFAIL(("CI is set, and " + qbMissingReason).constData());                              \
        QSKIP(qbMissingReason.constData());                                                        \
    } while (false)
