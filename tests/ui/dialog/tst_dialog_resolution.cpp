// SPDX-License-Identifier: MIT
// The dialog on a HiDPI screen: CTest runs this test with QT_SCALE_FACTOR=2, so that every
// window has a device pixel ratio of 2. The banner, the metal background and the section arrows
// are then drawn from their name@2x.png pictures, pixel for pixel, and those pictures are painted
// at that resolution, not enlarged copies of the 1x ones.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "dialog_fixture.h"
#include "tool_box.h"

namespace {

QImage argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage picture(const QString& name)
{
    return argb(QImage(QStringLiteral(":/dlg_mpa/") + name));
}

// The largest difference of one channel between two pixels.
int channelDistance(QRgb a, QRgb b)
{
    return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
}

// The share of pixels (0 to 1) that differ by more than a rounding's few levels in any channel;
// the textures are of low contrast, so a few levels are already a detail of their own.
double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += channelDistance(a.pixel(x, y), b.pixel(x, y)) > 2;
    }
    return double(differing) / (qint64(a.width()) * a.height());
}

// The mean difference per channel between a window of the shot and the picture placed with its
// top left corner at (dx, dy) of the shot, over the window's pixels.
double meanDistance(const QImage& shot, const QRect& window, const QImage& image, int dx, int dy)
{
    qint64 sum = 0;
    for (int y = window.top(); y <= window.bottom(); ++y) {
        for (int x = window.left(); x <= window.right(); ++x) {
            const QRgb a = shot.pixel(x, y);
            const QRgb b = image.pixel(x - dx, y - dy);
            sum +=
                qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    }
    return double(sum) / (3.0 * window.width() * window.height());
}

// The smallest mean distance over the placements the frame's padding allows.
double bestMatch(const QImage& shot, const QRect& window, const QImage& image)
{
    double best = 1e9;
    for (int dy = -12; dy <= 12; ++dy) {
        for (int dx = -12; dx <= 12; ++dx) {
            const QRect placed = window.translated(-dx, -dy);
            if (image.rect().contains(placed))
                best = qMin(best, meanDistance(shot, window, image, dx, dy));
        }
    }
    return best;
}

} // namespace

class DialogResolutionTest : public DialogFixture
{
    Q_OBJECT

private slots:
    void screenIsHiDpi();
    void picturesAreNotScaledCopies_data();
    void picturesAreNotScaledCopies();
    void bannerDrawnFromSharpPicture_data();
    void bannerDrawnFromSharpPicture();
    void metalBackgroundDrawnFromSharpPicture();
    void sectionArrowsDrawnFromSharpPictures();
};

void DialogResolutionTest::screenIsHiDpi()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void DialogResolutionTest::picturesAreNotScaledCopies_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("banner") << "banners/banner";
    QTest::newRow("dialog background") << "backgrounds/main";
    QTest::newRow("frame background") << "backgrounds/box";
    QTest::newRow("open section arrow") << "icons/down";
    QTest::newRow("closed section arrow") << "icons/right";
}

void DialogResolutionTest::picturesAreNotScaledCopies()
{
    QFETCH(QString, name);
    const QImage single = picture(name + ".png");
    const QImage twice = picture(name + "@2x.png");
    QVERIFY(!single.isNull());
    QVERIFY(!twice.isNull());
    QCOMPARE(twice.size(), 2 * single.size());

    // Neither the blocky nor the smooth enlargement of the 1x picture: more detail than either.
    const QImage blocky =
        single.scaled(twice.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage smooth =
        single.scaled(twice.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(differingShare(twice, blocky) > 0.01, "the 2x picture is the 1x one enlarged");
    QVERIFY2(differingShare(twice, smooth) > 0.01, "the 2x picture is the 1x one smoothed");

    // Still the same picture: reduced to 1x it has the 1x picture's colours almost everywhere.
    const QImage reduced =
        twice.scaled(single.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(meanDistance(reduced, reduced.rect(), single, 0, 0) < 12.0, "another picture");
}

void DialogResolutionTest::bannerDrawnFromSharpPicture_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("default") << "default";
    QTest::newRow("metal") << "metal";
}

void DialogResolutionTest::bannerDrawnFromSharpPicture()
{
    QFETCH(QString, skin);
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    dlg.setSkin(skin);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    auto* banner = child<QLabel>(&dlg, "bannerFrame");
    const QPixmap grabbed = banner->grab();
    QCOMPARE(grabbed.devicePixelRatio(), 2.0);
    const QImage shot = argb(grabbed.toImage());
    // The lettering's middle, well inside the frame.
    const QRect window(40, 60, 500, 60);
    QVERIFY(shot.rect().contains(window));
    const QImage twice = picture("banners/banner@2x.png");
    const QImage enlarged =
        picture("banners/banner.png")
            .scaled(twice.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double sharp = bestMatch(shot, window, twice);
    const double soft = bestMatch(shot, window, enlarged);
    QVERIFY2(sharp < 1.0, qPrintable(QStringLiteral("banner@2x.png off by %1").arg(sharp)));
    QVERIFY2(soft > 2 * sharp + 1.0, qPrintable(QStringLiteral("enlarged 1x off by %1 only, "
                                                               "banner@2x.png by %2")
                                                    .arg(soft)
                                                    .arg(sharp)));
}

void DialogResolutionTest::metalBackgroundDrawnFromSharpPicture()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    dlg.setSkin(QStringLiteral("metal"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // The dialog's margin left of its frames shows the tiled background from the top left.
    const QImage shot = argb(dlg.grab().toImage());
    const QImage twice = picture("backgrounds/main@2x.png");
    const QRect margin(0, 300, 16, 300);
    QVERIFY(shot.rect().contains(margin));
    int differing = 0;
    for (int y = margin.top(); y <= margin.bottom(); ++y) {
        for (int x = margin.left(); x <= margin.right(); ++x) {
            differing += shot.pixel(x, y) != twice.pixel(x % twice.width(), y % twice.height());
        }
    }
    QCOMPARE(differing, 0);
}

void DialogResolutionTest::sectionArrowsDrawnFromSharpPictures()
{
    ToolBox box;
    box.addItem(new QFrame, QStringLiteral("Section"));
    auto* button = box.findChild<QPushButton*>();
    QVERIFY(button);
    const QIcon icon = button->icon();
    // An arrow asked for at its size in points comes at two pixels per point, from the 2x
    // picture.
    const QPixmap open = icon.pixmap(QSize(12, 8), 2.0, QIcon::Normal, QIcon::On);
    const QPixmap closed = icon.pixmap(QSize(8, 12), 2.0, QIcon::Normal, QIcon::Off);
    QCOMPARE(argb(open.toImage()), picture("icons/down@2x.png"));
    QCOMPARE(argb(closed.toImage()), picture("icons/right@2x.png"));
}

QTEST_MAIN(DialogResolutionTest)
#include "tst_dialog_resolution.moc"
