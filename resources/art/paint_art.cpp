// SPDX-License-Identifier: MIT
//
// Paints the dialog's compiled-in artwork: the banner, the two tiling backgrounds, the five button
// icons and the two section arrows. Everything is drawn here from shapes, gradients and seeded
// noise, so a run always yields the same pictures.
//
//   paint_art <resources folder>
//
// writes banners/banner.png, backgrounds/main.png, backgrounds/box.png and icons/*.png below the
// given folder, and the banner, the backgrounds and the two section arrows once more at twice the
// resolution as <name>@2x.png: the toolkit takes those on screens of a device pixel ratio above
// 1 (style sheet images and icon files alike), so that they are drawn at the screen's resolution
// instead of being enlarged. The 32 by 32 button icons are shown at 16 by 16 and already hold two
// pixels per point. The build uses the committed pictures; run render.sh after changing this file.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// ---- Shared palette --------------------------------------------------------------------------

// Every icon uses the same dark outline, the same light halo and one fill colour of this set.
const QColor kOutline(0x1d, 0x2a, 0x38);
const QColor kHalo(255, 255, 255, 150);
const QColor kBlueLight(0x7f, 0xb4, 0xe6);
const QColor kBlueDark(0x2c, 0x62, 0x9c);
const QColor kAmberLight(0xf6, 0xd0, 0x7a);
const QColor kAmberDark(0xc9, 0x86, 0x1e);
const QColor kGreenLight(0x8c, 0xd9, 0x78);
const QColor kGreenDark(0x2f, 0x8a, 0x35);
const QColor kRedLight(0xf2, 0x8a, 0x7c);
const QColor kRedDark(0xb8, 0x2e, 0x24);
const QColor kSteelLight(0xf2, 0xf4, 0xf7);
const QColor kSteelDark(0xb8, 0xc0, 0xca);

// ---- Helpers ---------------------------------------------------------------------------------

// A small fixed generator, so the textures do not depend on the C library's rand().
class Noise
{
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    // Uniform in [-1, 1).
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t state;
};

QImage newImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QLinearGradient vertical(double top, double bottom, const QColor& a, const QColor& b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

bool save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "paint_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(path), image.width(), image.height());
    return true;
}

// A shape drawn in the icon style: a soft light halo around it for dark buttons, the dark outline,
// and a top-to-bottom fill.
void drawShape(QPainter& p, const QPainterPath& path, const QColor& light, const QColor& dark,
               double top, double bottom, double outline = 1.6)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kHalo, outline + 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(kOutline, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(top, bottom, light, dark));
    p.drawPath(path);
    p.restore();
}

// A thick stroke drawn in the icon style: halo, outline, then the coloured core.
void drawStroke(QPainter& p, const QPainterPath& path, double width, const QColor& light,
                const QColor& dark, double top, double bottom)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kHalo, width + 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(kOutline, width + 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(QBrush(vertical(top, bottom, light, dark)), width, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

// ---- Banner ----------------------------------------------------------------------------------

// The banner is drawn from its top left corner; the frame hides about four columns on the left,
// two rows at the top and a few columns on the right, so the lettering keeps clear of the edges.
QImage paintBanner(const QString& lightFamily, const QString& boldFamily, int scale)
{
    const int w = 382, h = 75;
    QImage image = newImage(w * scale, h * scale);
    QPainter p(&image);
    prepare(p);
    // Everything below is drawn in the banner's own 382 by 75 units.
    p.scale(scale, scale);

    // Dark blue-grey ground, a little lighter towards the top.
    QLinearGradient ground(0, 0, 0, h);
    ground.setColorAt(0.0, QColor(0x3a, 0x4b, 0x5e));
    ground.setColorAt(0.55, QColor(0x26, 0x33, 0x42));
    ground.setColorAt(1.0, QColor(0x1a, 0x23, 0x2e));
    p.fillRect(QRectF(0, 0, w, h), ground);

    // A broad soft light behind the spectrum on the right.
    QRadialGradient glow(QPointF(w - 70, h * 0.62), 120);
    glow.setColorAt(0.0, QColor(0x6f, 0x9c, 0xc4, 70));
    glow.setColorAt(1.0, QColor(0x6f, 0x9c, 0xc4, 0));
    p.fillRect(QRectF(0, 0, w, h), glow);

    // Two faint waveforms across the whole width.
    auto wave = [&](double amp, double phase, double centre, const QColor& colour, double width) {
        QPainterPath path;
        for (int x = 0; x <= w; ++x) {
            const double t = x / double(w);
            const double envelope = 0.35 + 0.65 * std::pow(std::sin(M_PI * t), 2.0);
            const double y = centre + amp * envelope *
                                          (0.62 * std::sin(t * 19.0 + phase) +
                                           0.28 * std::sin(t * 47.0 + 2.0 * phase) +
                                           0.10 * std::sin(t * 113.0 + 0.5 * phase));
            if (x == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    wave(13.0, 0.0, 47.0, QColor(0x9c, 0xc4, 0xe8, 40), 1.2);
    wave(9.0, 1.9, 49.0, QColor(0x9c, 0xc4, 0xe8, 28), 1.0);

    // Lettering: the brand word light and spaced, the product name below it.
    const double textX = 18.0;
    QFont brand(lightFamily);
    brand.setPixelSize(16);
    brand.setWeight(QFont::ExtraLight);
    brand.setLetterSpacing(QFont::AbsoluteSpacing, 2.4);
    brand.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(brand);
    p.setPen(QColor(0xc8, 0xdc, 0xee));
    p.drawText(QPointF(textX, 28.0), QStringLiteral("Quillbarrow"));

    // A short accent rule between the two lines.
    const double brandWidth = QFontMetricsF(brand).horizontalAdvance(QStringLiteral("Quillbarrow"));
    QLinearGradient rule(textX, 0, textX + brandWidth, 0);
    rule.setColorAt(0.0, QColor(0x7f, 0xb4, 0xe6, 200));
    rule.setColorAt(1.0, QColor(0x7f, 0xb4, 0xe6, 0));
    p.setPen(QPen(QBrush(rule), 1.0));
    p.drawLine(QPointF(textX, 34.5), QPointF(textX + brandWidth, 34.5));

    QFont product(boldFamily);
    product.setPixelSize(22);
    product.setWeight(QFont::Bold);
    product.setStretch(QFont::SemiCondensed);
    product.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(product);
    const QString name = QStringLiteral("MPEG-1/2 Audio Encoder");
    // A soft shadow one pixel down keeps the name crisp on the gradient.
    p.setPen(QColor(0, 0, 0, 110));
    p.drawText(QPointF(textX + 0.6, 57.0 + 1.2), name);
    p.setPen(QColor(0xf2, 0xf6, 0xfa));
    p.drawText(QPointF(textX, 57.0), name);
    const double nameEnd = textX + QFontMetricsF(product).horizontalAdvance(name);

    // A spectrum of rounded bars on the right, brighter in the lows, with a faint reflection.
    // It fills the room between the product name and the right edge.
    const double barWidth = 3.0, gap = 1.6;
    const double right = w - 12.0;
    const double baseY = 57.0;
    const int bars = std::max(8, int((right - (nameEnd + 18.0) + gap) / (barWidth + gap)));
    const double left = right - bars * (barWidth + gap) + gap;
    for (int i = 0; i < bars; ++i) {
        const double t = i / double(bars - 1);
        const double level = 0.30 + 0.62 * std::exp(-std::pow((t - 0.22) / 0.28, 2.0)) +
                             0.22 * std::exp(-std::pow((t - 0.68) / 0.12, 2.0)) +
                             0.08 * std::sin(i * 2.3);
        const double height = 40.0 * std::min(1.0, std::max(0.12, level));
        const double x = left + i * (barWidth + gap);
        const QRectF bar(x, baseY - height, barWidth, height);
        QLinearGradient fill(0, baseY - 40.0, 0, baseY);
        fill.setColorAt(0.0, QColor(0xd8, 0xec, 0xff, 230));
        fill.setColorAt(0.5, QColor(0x8f, 0xc0, 0xea, 200));
        fill.setColorAt(1.0, QColor(0x4f, 0x86, 0xb8, 170));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(bar, 1.0, 1.0);

        const QRectF mirror(x, baseY + 1.5, barWidth, height * 0.28);
        QLinearGradient fade(0, mirror.top(), 0, mirror.bottom());
        fade.setColorAt(0.0, QColor(0x8f, 0xc0, 0xea, 60));
        fade.setColorAt(1.0, QColor(0x8f, 0xc0, 0xea, 0));
        p.setBrush(fade);
        p.drawRect(mirror);
    }

    // A hairline highlight along the top and a darker one along the bottom give the plate depth.
    p.setPen(QPen(QColor(255, 255, 255, 38), 1.0));
    p.drawLine(QPointF(0, 2.5), QPointF(w, 2.5));
    p.setPen(QPen(QColor(0, 0, 0, 60), 1.0));
    p.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));

    p.end();
    return image;
}

// ---- Tiling backgrounds ----------------------------------------------------------------------

// Seamless grey texture: noise blurred with wrap-around, so the tile's edges meet. A long
// horizontal blur gives brushed streaks; equal blurs give a soft grain.
QImage paintTexture(int w, int h, uint32_t seed, int base, double amplitude, int blurX, int blurY,
                    double sheen, int scale = 1)
{
    // At a higher resolution the grain is drawn finer, not enlarged: the field has as many
    // samples as the picture has pixels, and the blurs span the same share of the tile.
    w *= scale;
    h *= scale;
    blurX *= scale;
    blurY *= scale;
    QVector<double> field(w * h);
    Noise noise(seed);
    for (double& v : field)
        v = noise.next();

    auto blur = [&](int radius, bool horizontal) {
        if (radius <= 0)
            return;
        QVector<double> out(w * h);
        const int n = 2 * radius + 1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = horizontal ? ((x + k) % w + w) % w : x;
                    const int yy = horizontal ? y : ((y + k) % h + h) % h;
                    sum += field[yy * w + xx];
                }
                out[y * w + x] = sum / n;
            }
        }
        field = out;
    };
    // Two passes of a box blur approximate a smooth kernel.
    blur(blurX, true);
    blur(blurX, true);
    blur(blurY, false);
    blur(blurY, false);

    // Normalise to [-1, 1].
    double peak = 1e-9;
    for (double v : field)
        peak = std::max(peak, std::abs(v));

    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // A gentle periodic sheen down the tile; one full period, so it wraps.
        const double shade = sheen * std::cos(2.0 * M_PI * y / h);
        for (int x = 0; x < w; ++x) {
            const double v = base + amplitude * field[y * w + x] / peak + shade;
            const int g = std::clamp(int(std::lround(v)), 0, 255);
            // A faint cool tint keeps the grey from looking muddy.
            line[x] = qRgba(std::clamp(g - 2, 0, 255), std::clamp(g - 1, 0, 255),
                            std::clamp(g + 2, 0, 255), 255);
        }
    }
    return image;
}

// ---- Icons -----------------------------------------------------------------------------------

// Restore: a circular arrow turning counter-clockwise, open at the top left, like "undo".
QImage paintRestore()
{
    QImage image = newImage(32, 32);
    QPainter p(&image);
    prepare(p);

    const QPointF c(16.5, 16.5);
    const double r = 9.5;
    const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // From the left, round the bottom and the right, up to just left of the top.
    const double start = 180.0, span = 285.0;
    QPainterPath arc;
    arc.arcMoveTo(circle, start);
    arc.arcTo(circle, start, span);

    // Arrowhead at the end of the arc, pointing along the direction of travel.
    const double end = (start + span) * M_PI / 180.0;
    const QPointF tip(c.x() + r * std::cos(end), c.y() - r * std::sin(end));
    const QPointF dir(-std::sin(end), -std::cos(end)); // counter-clockwise, y pointing down
    const QPointF normal(-dir.y(), dir.x());
    QPainterPath head;
    head.moveTo(tip + dir * 6.0);
    head.lineTo(tip - dir * 2.0 + normal * 6.0);
    head.lineTo(tip - dir * 2.0 - normal * 6.0);
    head.closeSubpath();

    // Halo of the head first, so it does not cut across the arc where the two meet.
    p.setPen(QPen(kHalo, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
    drawStroke(p, arc, 3.6, kBlueLight, kBlueDark, 6, 27);
    p.setPen(QPen(kOutline, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(tip.y() - 6, tip.y() + 6, kBlueLight, kBlueDark));
    p.drawPath(head);

    p.end();
    return image;
}

// Load: an open folder, its front flap tilted forward.
QImage paintLoad()
{
    QImage image = newImage(32, 32);
    QPainter p(&image);
    prepare(p);

    // Back of the folder with its tab.
    QPainterPath back;
    back.moveTo(3.5, 7.5);
    back.lineTo(11.5, 7.5);
    back.lineTo(14.0, 10.0);
    back.lineTo(25.5, 10.0);
    back.quadTo(27.0, 10.0, 27.0, 11.5);
    back.lineTo(27.0, 25.5);
    back.lineTo(3.5, 25.5);
    back.quadTo(2.5, 25.5, 2.5, 24.5);
    back.lineTo(2.5, 8.5);
    back.quadTo(2.5, 7.5, 3.5, 7.5);
    back.closeSubpath();
    drawShape(p, back, kAmberDark.lighter(115), kAmberDark.darker(120), 7, 26);

    // A sheet of paper peeking out.
    QPainterPath sheet;
    sheet.addRect(QRectF(6.5, 12.5, 17.0, 8.0));
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(kSteelLight);
    p.drawPath(sheet);

    // The front flap, wider at the bottom, leaning out to the right.
    QPainterPath front;
    front.moveTo(7.5, 15.5);
    front.lineTo(30.0, 15.5);
    front.lineTo(26.0, 25.5);
    front.lineTo(3.0, 25.5);
    front.closeSubpath();
    drawShape(p, front, kAmberLight, kAmberDark, 15, 26);

    p.end();
    return image;
}

// Save: a diskette with its metal shutter and label.
QImage paintSave()
{
    QImage image = newImage(32, 32);
    QPainter p(&image);
    prepare(p);

    // Body with one clipped corner.
    QPainterPath body;
    body.moveTo(5.5, 4.5);
    body.lineTo(23.5, 4.5);
    body.lineTo(27.5, 8.5);
    body.lineTo(27.5, 26.0);
    body.quadTo(27.5, 27.5, 26.0, 27.5);
    body.lineTo(6.0, 27.5);
    body.quadTo(4.5, 27.5, 4.5, 26.0);
    body.lineTo(4.5, 5.5);
    body.quadTo(4.5, 4.5, 5.5, 4.5);
    body.closeSubpath();
    drawShape(p, body, kBlueLight, kBlueDark, 4, 28);

    // Shutter at the top with its window.
    QPainterPath shutter;
    shutter.addRoundedRect(QRectF(9.5, 4.5, 12.0, 8.0), 1.0, 1.0);
    drawShape(p, shutter, kSteelLight, kSteelDark, 4, 13, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawRect(QRectF(16.5, 6.0, 3.0, 5.0));

    // Label at the bottom.
    QPainterPath label;
    label.addRoundedRect(QRectF(8.0, 16.5, 16.0, 11.0), 1.2, 1.2);
    drawShape(p, label, QColor(0xff, 0xff, 0xff), QColor(0xe2, 0xe7, 0xee), 16, 28, 1.2);
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xb8), 1.0));
    p.drawLine(QPointF(10.5, 20.5), QPointF(21.5, 20.5));
    p.drawLine(QPointF(10.5, 23.5), QPointF(21.5, 23.5));

    p.end();
    return image;
}

// OK: a bold check mark.
QImage paintOk()
{
    QImage image = newImage(32, 32);
    QPainter p(&image);
    prepare(p);

    QPainterPath check;
    check.moveTo(6.0, 16.5);
    check.lineTo(13.0, 23.5);
    check.lineTo(26.0, 8.5);
    drawStroke(p, check, 4.6, kGreenLight, kGreenDark, 7, 25);

    p.end();
    return image;
}

// Cancel: a bold cross.
QImage paintCancel()
{
    QImage image = newImage(32, 32);
    QPainter p(&image);
    prepare(p);

    QPainterPath cross;
    cross.moveTo(8.5, 8.5);
    cross.lineTo(23.5, 23.5);
    cross.moveTo(23.5, 8.5);
    cross.lineTo(8.5, 23.5);
    drawStroke(p, cross, 4.6, kRedLight, kRedDark, 7, 25);

    p.end();
    return image;
}

// Section arrows: small filled triangles set pixel by pixel, so their edges stay crisp at their
// own size: dark, with a light rim so they show on light and dark buttons alike.
QImage paintArrow(bool down, int scale = 1)
{
    const int w = (down ? 12 : 8) * scale, h = (down ? 8 : 12) * scale;
    QImage image = newImage(w, h);

    // The pointing-down triangle: at scale 1 rows 1 to 5, ten pixels wide at the top, two at the
    // tip; at a higher scale the same outline with finer steps (one pixel narrower each side per
    // row, not per block of rows). The arrow to the right is the same shape, transposed.
    const int s = scale;
    auto inside = [&](int x, int y) {
        if (!down)
            std::swap(x, y);
        return y >= s && y <= 6 * s - 1 && x >= y && x <= 12 * s - 1 - y;
    };
    // The light rim is one pixel at scale 1, as wide in points at a higher scale.
    auto nearInside = [&](int x, int y) {
        for (int d = 1; d <= s; ++d) {
            if ((x - d >= 0 && inside(x - d, y)) || (x + d < w && inside(x + d, y)) ||
                (y - d >= 0 && inside(x, y - d)) || (y + d < h && inside(x, y + d)))
                return true;
        }
        return false;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (inside(x, y))
                image.setPixelColor(x, y, kOutline);
            else if (nearInside(x, y))
                image.setPixelColor(x, y, QColor(255, 255, 255, 120));
        }
    }
    return image;
}

QString loadFont(const QString& file)
{
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        std::fprintf(stderr, "paint_art: cannot load font %s\n", qPrintable(file));
        return QString();
    }
    return families.first();
}

} // namespace

int main(int argc, char** argv)
{
    // No display is needed: the pictures are painted into memory.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    if (argc != 2) {
        std::fprintf(stderr, "usage: paint_art <resources folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    // Fonts from files, so that the banner does not depend on the font configuration.
    const QString fonts = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    const QString light = loadFont(fonts + QStringLiteral("DejaVuSans-ExtraLight.ttf"));
    const QString bold = loadFont(fonts + QStringLiteral("DejaVuSans-Bold.ttf"));
    if (light.isEmpty() || bold.isEmpty())
        return 1;

    for (const char* sub : {"banners", "backgrounds", "icons"})
        out.mkpath(QString::fromLatin1(sub));

    bool ok = true;
    for (const int scale : {1, 2}) {
        const QString suffix = scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
        ok &= save(paintBanner(light, bold, scale),
                   out.filePath(QStringLiteral("banners/banner") + suffix));
        // The dialog's ground: mid grey brushed metal with long horizontal streaks.
        ok &= save(paintTexture(248, 184, 0x5eed01u, 200, 9.0, 40, 0, 3.0, scale),
                   out.filePath(QStringLiteral("backgrounds/main") + suffix));
        // Panels: lighter, with a fine soft grain.
        ok &= save(paintTexture(248, 184, 0x5eed02u, 232, 4.0, 6, 1, 1.5, scale),
                   out.filePath(QStringLiteral("backgrounds/box") + suffix));
        ok &= save(paintArrow(true, scale), out.filePath(QStringLiteral("icons/down") + suffix));
        ok &= save(paintArrow(false, scale), out.filePath(QStringLiteral("icons/right") + suffix));
    }
    ok &= save(paintRestore(), out.filePath(QStringLiteral("icons/restore.png")));
    ok &= save(paintLoad(), out.filePath(QStringLiteral("icons/load.png")));
    ok &= save(paintSave(), out.filePath(QStringLiteral("icons/save.png")));
    ok &= save(paintOk(), out.filePath(QStringLiteral("icons/ok.png")));
    ok &= save(paintCancel(), out.filePath(QStringLiteral("icons/cancel.png")));
    return ok ? 0 : 1;
}
