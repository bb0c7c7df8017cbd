// SPDX-License-Identifier: MIT
// The fixture of the tests that drive MPAEncoderDlg against the stand-in encoder library: the
// stand-in is bound for the whole run and reset before each test function, so that it accepts
// everything, says nothing and gives all-zero defaults. A test class derives from it and declares
// only its own test functions.
#pragma once

#include <QObject>
#include <QTest>
#include <memory>

#include "dialog_test_support.h"

class DialogFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(fake.open(), "the stand-in encoder library is not on the library path");
        binding = std::make_unique<BindingGuard>();
        QVERIFY(fake.isBound());
    }
    void init() { fake.reset(); }
    void cleanupTestCase() { binding.reset(); }

protected:
    FakeEncoder fake;

private:
    std::unique_ptr<BindingGuard> binding;
};
