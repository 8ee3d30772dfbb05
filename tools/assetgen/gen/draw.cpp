/*
 * Supplies the drawing building blocks: repeatable random numbers and noise, colour mixing, path
 * construction, blur and gloss effects, and file output. Pictures start from newImage() and
 * setupPainter(), are filled through paths, and end in Output, which creates the folder, records
 * the relative path and writes the file. Blurred shadows are painted on a layer of their own and
 * then drawn into the caller's picture, so the caller must paint the shadow before the shape that
 * covers it. Output keeps one failure flag that goes false on the first error and is not set back
 * here, so a caller can write many files and check ok() once.
 */
#include "draw.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace assetgen {

// Steps the state by a fixed odd constant and then scrambles a copy of it with shifts and
// multiplications. All arithmetic is unsigned and wraps on purpose. The result depends on the seed
// and the number of earlier draws, so adding or reordering a draw changes all later values from
// that generator.
std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // Dropping 11 bits leaves 53, which a double holds exactly. The largest result is (2^53 - 1) /
    // 2^53, so 1.0 is never returned and below(n) stays under n for small positive n.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

namespace {

// Hashes a grid point to a fixed value from 0 to 1, both ends included. Coordinates are cast to
// unsigned first, so negative ones wrap in a defined way instead of overflowing.
double latticeValue(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<double>(h & 0xFFFFFFu) / static_cast<double>(0xFFFFFF);
}

// Eases t with zero slope at 0 and 1, so neighbouring noise cells join without a visible crease.
double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

int clampByte(double v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

}  // namespace

double valueNoise(double x, double y, std::uint32_t seed) {
    // floor() rather than a plain cast keeps cells aligned below zero: x = -0.25 gives cell -1 and
    // fraction 0.75, where a cast would give cell 0 and a negative fraction.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = smooth(x - fx);
    const double ty = smooth(y - fy);
    const double a = latticeValue(ix, iy, seed);
    const double b = latticeValue(ix + 1, iy, seed);
    const double c = latticeValue(ix, iy + 1, seed);
    const double d = latticeValue(ix + 1, iy + 1, seed);
    // Interpolates along x on the upper and lower cell edges, then along y between those two
    // results.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Adds octaves of halving strength and roughly doubling frequency, each with its own seed.
// Dividing by the summed strengths keeps the result in the range of one octave: three octaves
// weigh 0.5 + 0.25 + 0.125 = 0.875. The count must be at least 1, or the divisor is zero.
double fbm(double x, double y, int octaves, std::uint32_t seed) {
    double sum = 0.0;
    double amplitude = 0.5;
    double norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        norm += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / norm;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    // Values of t outside 0 to 1 give one of the end colours. Inside, each channel moves linearly:
    // red 100 towards 200 at t = 0.25 gives 125.
    t = std::clamp(t, 0.0, 1.0);
    return QColor(
        clampByte(a.red() + (b.red() - a.red()) * t), clampByte(a.green() + (b.green() - a.green()) * t),
        clampByte(a.blue() + (b.blue() - a.blue()) * t), clampByte(a.alpha() + (b.alpha() - a.alpha()) * t));
}

QColor lighter(const QColor& c, double t) {
    // The white end takes the alpha of c, so only the colour channels move and transparency is
    // kept.
    return mix(c, QColor(255, 255, 255, c.alpha()), t);
}
QColor darker(const QColor& c, double t) {
    return mix(c, QColor(0, 0, 0, c.alpha()), t);
}

QColor withAlpha(const QColor& c, int alpha) {
    QColor r = c;
    r.setAlpha(alpha);
    return r;
}

QImage newImage(int w, int h, const QColor& fill) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A QImage of a given size starts with undefined pixels, so the fill is needed even for a
    // transparent picture.
    img.fill(fill);
    return img;
}

void setupPainter(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

namespace {

// One horizontal and one vertical running-sum pass over premultiplied ARGB.
void boxPass(QImage& img, int radius, bool horizontal) {
    const int w = img.width();
    const int h = img.height();
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    // A copy of the current line is needed because results are written back into the image while
    // the window still has to read original values.
    std::vector<std::array<int, 4>> src(static_cast<std::size_t>(len));
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < len; ++i) {
            const QRgb px = horizontal ? reinterpret_cast<const QRgb*>(img.constScanLine(line))[i]
                                       : reinterpret_cast<const QRgb*>(img.constScanLine(i))[line];
            src[static_cast<std::size_t>(i)] = {qAlpha(px), qRed(px), qGreen(px), qBlue(px)};
        }
        std::array<int, 4> acc{0, 0, 0, 0};
        const int window = 2 * radius + 1;
        // Fills the window centred on pixel 0. Positions outside the line repeat its end pixel, so
        // the window always holds 2 * radius + 1 samples. With radius 1, the row 0, 0, 90, 0
        // becomes 0, 30, 30, 30.
        for (int i = -radius; i <= radius; ++i) {
            const auto& s = src[static_cast<std::size_t>(std::clamp(i, 0, len - 1))];
            for (int k = 0; k < 4; ++k)
                acc[static_cast<std::size_t>(k)] += s[static_cast<std::size_t>(k)];
        }
        for (int i = 0; i < len; ++i) {
            const QRgb out = qRgba(acc[1] / window, acc[2] / window, acc[3] / window, acc[0] / window);
            if (horizontal)
                reinterpret_cast<QRgb*>(img.scanLine(line))[i] = out;
            else
                reinterpret_cast<QRgb*>(img.scanLine(i))[line] = out;
            // Slides the window to centre on i + 1 by adding the sample that enters and removing
            // the one that leaves, so the cost per pixel does not grow with the radius.
            const auto& add = src[static_cast<std::size_t>(std::clamp(i + radius + 1, 0, len - 1))];
            const auto& sub = src[static_cast<std::size_t>(std::clamp(i - radius, 0, len - 1))];
            for (int k = 0; k < 4; ++k)
                acc[static_cast<std::size_t>(k)] +=
                    add[static_cast<std::size_t>(k)] - sub[static_cast<std::size_t>(k)];
        }
    }
}

}  // namespace

void blur(QImage& img, int radius) {
    if (radius <= 0)
        return;
    // boxPass() reads pixels as 32-bit QRgb words, so the format must be fixed first.
    // Premultiplied colour also keeps transparent pixels from darkening the edges.
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three passes of half the radius spread colour at most about 1.5 times the radius: radius 6
    // gives step 3 and a reach of 9 pixels. Radius 1 would round down to 0, hence the minimum of
    // 1.
    const int step = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(img, step, true);
        boxPass(img, step, false);
    }
}

void softShadow(QPainter& p, const QPainterPath& shape, const QColor& color, QPointF offset, int blurRadius) {
    // The margin of three radii on each side is wider than the reach of blur(), so the shadow
    // fades out before the layer's border.
    const QRectF box =
        shape.boundingRect().adjusted(-3 * blurRadius, -3 * blurRadius, 3 * blurRadius, 3 * blurRadius);
    QImage layer =
        newImage(static_cast<int>(std::ceil(box.width())), static_cast<int>(std::ceil(box.height())));
    {
        // The inner scope ends this painter before blur() replaces the layer's pixels.
        QPainter lp(&layer);
        setupPainter(lp);
        lp.translate(-box.topLeft());
        lp.fillPath(shape, color);
    }
    blur(layer, blurRadius);
    p.drawImage(box.topLeft() + offset, layer);
}

void glossyFill(QPainter& p, const QPainterPath& shape, const QColor& base) {
    const QRectF r = shape.boundingRect();
    const QPointF c = r.center();
    const double rad = std::max(r.width(), r.height()) / 2.0;
    p.save();
    // The centre of the gradient sits up and to the left, so the light seems to come from there.
    // For a circle of radius 100 the gradient radius is 135 and the far rim lies about 139 away,
    // so it gets the darkest stop.
    QRadialGradient body(c + QPointF(-0.25 * rad, -0.3 * rad), rad * 1.35);
    body.setColorAt(0.0, lighter(base, 0.35));
    body.setColorAt(0.45, base);
    body.setColorAt(0.85, darker(base, 0.25));
    body.setColorAt(1.0, darker(base, 0.45));
    p.fillPath(shape, body);
    // Bounce light along the bottom edge.
    QRadialGradient bounce(c + QPointF(0.1 * rad, 0.9 * rad), rad * 0.7);
    bounce.setColorAt(0.0, withAlpha(lighter(base, 0.5), 90));
    bounce.setColorAt(1.0, withAlpha(lighter(base, 0.5), 0));
    // The bounce light fills the whole bounding box, so the clip is what holds it inside the
    // shape. restore() then brings back the caller's clip.
    p.setClipPath(shape);
    p.fillRect(r, bounce);
    p.restore();
}

void sheen(QPainter& p, const QPainterPath& shape, double strength) {
    const QRectF r = shape.boundingRect();
    p.save();
    p.setClipPath(shape);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(255, 255, 255, clampByte(255 * strength)));
    g.setColorAt(0.5, QColor(255, 255, 255, clampByte(60 * strength)));
    // The stops at 0.5 and 0.51 almost touch, which makes a crisp edge across the middle. At
    // strength 0.35 the white falls from alpha 89 at the top to 21, then drops to nothing before
    // the dark shade begins.
    g.setColorAt(0.51, QColor(255, 255, 255, 0));
    g.setColorAt(1.0, QColor(0, 0, 0, clampByte(70 * strength)));
    p.fillRect(r, g);
    p.restore();
}

QPainterPath starPath(QPointF centre, double outer, double inner, int points, double rotationDeg) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate every 180 / points degrees, 36 for five points. As y grows
        // downwards, a rotation of -90 puts the first tip at the top.
        const double a = (rotationDeg + i * 180.0 / points) * M_PI / 180.0;
        const double r = (i % 2 == 0) ? outer : inner;
        const QPointF pt = centre + QPointF(std::cos(a) * r, std::sin(a) * r);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath heartPath(QPointF c, double s) {
    QPainterPath path;
    // Starts at the bottom tip, curves up the left side to the notch, and returns down the right
    // with mirrored control points.
    path.moveTo(c + QPointF(0, 0.35 * s));
    path.cubicTo(c + QPointF(-0.55 * s, -0.05 * s), c + QPointF(-0.35 * s, -0.55 * s),
                 c + QPointF(0, -0.25 * s));
    path.cubicTo(c + QPointF(0.35 * s, -0.55 * s), c + QPointF(0.55 * s, -0.05 * s),
                 c + QPointF(0, 0.35 * s));
    path.closeSubpath();
    return path;
}

QPainterPath polygonPath(QPointF centre, double radius, int sides, double rotationDeg) {
    QPainterPath path;
    for (int i = 0; i < sides; ++i) {
        const double a = (rotationDeg + i * 360.0 / sides) * M_PI / 180.0;
        const QPointF pt = centre + QPointF(std::cos(a) * radius, std::sin(a) * radius);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

bool Output::prepare(const QString& rel, QString& abs) {
    abs = root_ + QLatin1Char('/') + rel;
    if (!QDir().mkpath(QFileInfo(abs).absolutePath())) {
        std::fprintf(stderr, "assetgen: cannot create folder for %s\n", qPrintable(abs));
        ok_ = false;
        return false;
    }
    // The path is listed once its folder exists and before the file is written, so ok() must be
    // consulted as well. Writing the same path twice lists it twice.
    written_.push_back(rel);
    return true;
}

bool Output::savePng(const QString& rel, const QImage& img) {
    QString abs;
    if (!prepare(rel, abs))
        return false;
    // Straight (non-premultiplied) alpha keeps edge colours exact in the file.
    if (!img.convertToFormat(QImage::Format_ARGB32).save(abs, "PNG", 9)) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(abs));
        ok_ = false;
        return false;
    }
    return true;
}

bool Output::saveBytes(const QString& rel, const QByteArray& bytes) {
    QString abs;
    if (!prepare(rel, abs))
        return false;
    QFile f(abs);
    // A short write counts as a failure too, not just a file that cannot be opened.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(abs));
        ok_ = false;
        return false;
    }
    return true;
}

QPainterPath grown(const QPainterPath& shape, double radius) {
    QPainterPathStroker s;
    // A stroke is centred on its path, so half the width falls outside. Twice the radius therefore
    // grows the shape by exactly the radius, and the union below fills the interior again.
    s.setWidth(radius * 2);
    s.setJoinStyle(Qt::RoundJoin);
    s.setCapStyle(Qt::RoundCap);
    return s.createStroke(shape).united(shape).simplified();
}

QPainterPath strokeOf(const QPainterPath& line, double width) {
    QPainterPathStroker s;
    s.setWidth(width);
    s.setJoinStyle(Qt::RoundJoin);
    s.setCapStyle(Qt::RoundCap);
    return s.createStroke(line).simplified();
}

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

QImage glyphPicture(const Glyph& g, int size) {
    constexpr double kOutline = 7;
    QImage img = newImage(size, size);
    QPainter p(&img);
    setupPainter(p);
    const QPainterPath outline = grown(g.silhouette, kOutline);
    softShadow(p, outline, QColor(0x10, 0x0A, 0x28, 150), QPointF(0, 7), 6);
    p.fillPath(outline, palette::navy);
    // The face, lit from above: white at the top to warm sand at the foot.
    const QRectF box = g.face.boundingRect();
    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0, QColor(0xFF, 0xFF, 0xFA));
    body.setColorAt(0.55, palette::cream);
    body.setColorAt(1, palette::sand);
    p.fillPath(g.face, body);
    // A thin shade just inside the lower edge gives the face some depth.
    p.save();
    p.setClipPath(g.face);
    // Subtracting a copy of the face moved up by 5 leaves a strip up to 5 pixels high along its
    // lower edges.
    p.fillPath(g.face.subtracted(g.face.translated(0, -5)), withAlpha(darker(palette::sand, 0.2), 150));
    p.restore();
    if (!g.accent.isEmpty()) {
        p.fillPath(g.accent.translated(0, 2), withAlpha(darker(g.accentColor, 0.35), 200));
        QLinearGradient ag(g.accent.boundingRect().topLeft(), g.accent.boundingRect().bottomLeft());
        ag.setColorAt(0, lighter(g.accentColor, 0.35));
        ag.setColorAt(1, g.accentColor);
        p.fillPath(g.accent, ag);
    }
    // Gloss over the upper part of the face.
    p.save();
    p.setClipPath(g.face);
    QPainterPath gloss;
    // The ellipse starts 0.55 of the face height above it and is 0.95 high, so its lowest point is
    // 0.4 of the way down. The clip removes what lies outside the face.
    gloss.addEllipse(QRectF(box.left() - box.width() * 0.1, box.top() - box.height() * 0.55,
                            box.width() * 1.2, box.height() * 0.95));
    p.fillPath(gloss, QColor(255, 255, 255, 70));
    p.restore();
    p.end();
    return img;
}

}  // namespace assetgen
