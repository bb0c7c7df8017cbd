// SPDX-License-Identifier: MIT
// Shows a widget on the platform QB_CHECK_PLATFORM names (offscreen or windows), renders text
// with a font found on the system, reads a compiled-in resource and a translation made by the
// host's lrelease.
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QTranslator>
#include <QtTest>

class QtCheck : public QObject
{
    Q_OBJECT

private slots:
    void platformIsTheOneAskedFor()
    {
        QCOMPARE(QGuiApplication::platformName(), qEnvironmentVariable("QB_CHECK_PLATFORM"));
    }

    // Without a font Qt still draws boxes, so rendering alone would not show that fonts load.
    void fontsAreFound() { QVERIFY(!QFontDatabase::families().isEmpty()); }

    void labelRendersText()
    {
        QLabel label(QStringLiteral("Überspielung ÄÖÜ 日本"));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        label.render(&image);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    }

    void resourceAndTranslation()
    {
        QFile text(QStringLiteral(":/check/text.txt"));
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(text.readAll()).trimmed(), QStringLiteral("Framegröße"));
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/i18n/qt_check_de.qm")));
        QCOMPARE(translator.translate("QtCheck", "Frame size"), QStringLiteral("Framegröße"));
    }

    void versionMatchesHostTools()
    {
        QCOMPARE(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    }
};

QTEST_MAIN(QtCheck)
#include "qt_check.moc"
