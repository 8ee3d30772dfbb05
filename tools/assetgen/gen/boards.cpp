// The two board pictures: a warm wooden board and a slate board with marble
// cups. Both put the nine points where tavu/assets.h says.
#include "draw.h"

#include "platform/assets/assets.h"

#include <QRadialGradient>

#include <cmath>
#include <utility>

namespace assetgen {
namespace {

// Renders two square boards with the same layout in different materials and saves them with a
// table of the nine points. Each board is made in two stages: a pixel pass shades the frame and
// then the inner panel over it, and a painter adds bevel, light, lines and sockets on top.
// roundCorners comes last, because the pixel pass fills the square corners too. pointAt turns the
// shared fractions into pixels for the lines and sockets, so both follow the same table as the
// data file.
constexpr int kSize = tavu::assets::kBoardSize;

// Table values are fractions of the board's side, so x = 0.5 means the middle whatever the size.
// The index must be from 0 to 8.
QPointF pointAt(int i) {
    const auto& f = tavu::assets::kBoardPoints[static_cast<std::size_t>(i)];
    return {f.x * kSize, f.y * kSize};
}

// The twenty lines of the board, as pairs of point numbers.
constexpr std::pair<int, int> kLines[20] = {
    {0, 1}, {1, 2}, {3, 4}, {4, 5}, {6, 7}, {7, 8}, {0, 3}, {3, 6}, {1, 4}, {4, 7},
    {2, 5}, {5, 8}, {0, 4}, {4, 8}, {2, 4}, {4, 6}, {1, 3}, {1, 5}, {3, 7}, {5, 7},
};

QPainterPath linesPath() {
    QPainterPath path;
    for (const auto& [a, b] : kLines) {
        path.moveTo(pointAt(a));
        path.lineTo(pointAt(b));
    }
    return path;
}

// Fills `img` inside `area` pixel by pixel with `shade(x, y)`.
template <typename Shade>
void shadePixels(QImage& img, const QRect& area, Shade shade) {
    // QRect's bottom() and right() are the last pixels inside, hence the <=. The area must lie
    // within a 32-bit image, as rows are written directly. Shades are stored unpremultiplied, so
    // they must be opaque to mean the same in a premultiplied image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            line[x] = shade(x, y).rgba();
    }
}

QColor woodAt(double x, double y, const QColor& light, const QColor& dark, std::uint32_t seed) {
    // Long streaks along y, gently bent, with darker late-wood bands.
    const double warp = fbm(x * 0.008, y * 0.0025, 3, seed);
    const double bands = 0.5 + 0.5 * std::sin(x * 0.11 + warp * 5.0);
    const double streaks = fbm(x * 0.45, y * 0.006, 3, seed + 3);
    // The fourth power keeps the dark bands narrow: a band value of 1 adds 0.35, but 0.5 adds only
    // 0.022.
    const double t = 0.2 + 0.35 * std::pow(bands, 4.0) + 0.45 * streaks;
    return mix(light, dark, t);
}

// Frame and planks of the wooden board.
void paintWoodBase(QImage& img) {
    const QColor frameLight(0xA2, 0x62, 0x30), frameDark(0x5E, 0x34, 0x16);
    const QColor plankLight(0xE2, 0xA8, 0x68), plankDark(0xB0, 0x70, 0x3A);
    // Swapping x and y turns the grain sideways for the frame. The whole image is covered, and the
    // planks then overwrite the inside.
    shadePixels(img, img.rect(),
                [&](int x, int y) { return woodAt(y * 0.9, x * 1.0, frameLight, frameDark, 11); });
    const int inset = 54;
    const int planks = 5;
    const double plankW = (kSize - 2.0 * inset) / planks;
    shadePixels(img, QRect(inset, inset, kSize - 2 * inset, kSize - 2 * inset), [&](int x, int y) {
        // With a side of 1024 the panel is 916 wide and a plank 183.2. The last column, 969, gives
        // 4.99 and so plank 4, never a sixth plank.
        const int plank = static_cast<int>((x - inset) / plankW);
        // Each plank shifts x by a further 173 and has its own seed, so the grain doesn't run on
        // across a joint.
        QColor c =
            woodAt(x + plank * 173.0, y, plankLight, plankDark, 40u + static_cast<std::uint32_t>(plank));
        const double tone = (plank % 2 == 0) ? 0.0 : 0.06;
        c = darker(c, tone);
        const double edge = std::fmod(x - inset, plankW);
        if (edge < 2.0 || edge > plankW - 1.5)
            c = darker(c, 0.35);
        return c;
    });
}

void paintFrameBevel(QPainter& p, int inset, const QColor& light, const QColor& dark) {
    QPainterPath outer;
    outer.addRoundedRect(QRectF(0, 0, kSize, kSize), 64, 64);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(inset, inset, kSize - 2 * inset, kSize - 2 * inset), 18, 18);
    // Outer bevel: light from the top left.
    p.save();
    p.setClipPath(outer.subtracted(inner));
    QLinearGradient g(0, 0, kSize, kSize);
    g.setColorAt(0.0, withAlpha(light, 120));
    g.setColorAt(0.5, QColor(0, 0, 0, 0));
    g.setColorAt(1.0, withAlpha(dark, 140));
    p.fillRect(QRectF(0, 0, kSize, kSize), g);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(light, 150), 4));
    p.drawRoundedRect(QRectF(4, 4, kSize - 8, kSize - 8), 60, 60);
    // Inner panel sits lower than the frame: shadow on its top-left edge.
    p.save();
    p.setClipPath(inner);
    // The cut-out is moved 14 right and 16 down and reaches the panel's right and bottom edges, so
    // just an L along the left and top remains. The clip keeps its blur off the frame.
    QPainterPath ring = inner.subtracted([&] {
        QPainterPath q;
        q.addRoundedRect(QRectF(inset + 14, inset + 16, kSize - 2 * inset - 14, kSize - 2 * inset - 14), 18,
                         18);
        return q;
    }());
    softShadow(p, ring, QColor(0, 0, 0, 150), QPointF(0, 0), 10);
    p.restore();
    p.setPen(QPen(withAlpha(dark, 200), 3));
    // The brush is still off here, because restore() brings back the state from before save();
    // with a brush this would paint over the panel.
    p.drawPath(inner);
}

void paintLines(QPainter& p, const QColor& groove, const QColor& inlay, const QColor& glint) {
    const QPainterPath path = linesPath();
    p.setBrush(Qt::NoBrush);
    QPainterPathStroker wide;
    wide.setWidth(26);
    wide.setCapStyle(Qt::RoundCap);
    wide.setJoinStyle(Qt::RoundJoin);
    // simplified() merges the twenty strokes into one outline, so crossings are filled and shaded
    // once.
    const QPainterPath grooveShape = wide.createStroke(path).simplified();
    softShadow(p, grooveShape, QColor(255, 255, 255, 70), QPointF(0, 3), 3);
    p.fillPath(grooveShape, groove);
    QPainterPathStroker mid;
    mid.setWidth(14);
    mid.setCapStyle(Qt::RoundCap);
    mid.setJoinStyle(Qt::RoundJoin);
    const QPainterPath inlayShape = mid.createStroke(path).simplified();
    p.save();
    p.setClipPath(grooveShape);
    softShadow(p, grooveShape, QColor(0, 0, 0, 120), QPointF(0, 5), 4);
    p.restore();
    p.fillPath(inlayShape, inlay);
    p.save();
    p.translate(0, -2);
    QPainterPathStroker thin;
    thin.setWidth(4);
    thin.setCapStyle(Qt::RoundCap);
    p.fillPath(thin.createStroke(path), withAlpha(glint, 120));
    p.restore();
}

void paintSockets(QPainter& p, const QColor& cupLight, const QColor& cupDark, const QColor& ring) {
    const double r = tavu::assets::kSocketDiameter * kSize / 2.0;
    // Sockets must be painted after the lines, as they cover the line ends at the points.
    for (int i = 0; i < 9; ++i) {
        const QPointF c = pointAt(i);
        QPainterPath outerRing;
        outerRing.addEllipse(c, r + 12, r + 12);
        softShadow(p, outerRing, QColor(0, 0, 0, 110), QPointF(0, 6), 8);
        QRadialGradient rg(c + QPointF(-r * 0.4, -r * 0.5), (r + 12) * 1.6);
        rg.setColorAt(0.0, lighter(ring, 0.5));
        rg.setColorAt(0.5, ring);
        rg.setColorAt(1.0, darker(ring, 0.45));
        p.fillPath(outerRing, rg);
        QPainterPath cup;
        cup.addEllipse(c, r, r);
        // The cup is hollow: dark at the top where the rim shades it.
        QLinearGradient cg(c + QPointF(0, -r), c + QPointF(0, r));
        cg.setColorAt(0.0, cupDark);
        cg.setColorAt(1.0, cupLight);
        p.fillPath(cup, cg);
        p.save();
        p.setClipPath(cup);
        QPainterPath lip;
        // The lowered ellipse starts 0.8 r above the centre and ends below the cup, so the
        // difference is a crescent 0.2 r thick at the top.
        lip.addEllipse(c + QPointF(0, r * 0.18), r * 1.02, r * 0.98);
        softShadow(p, cup.subtracted(lip), QColor(0, 0, 0, 140), QPointF(0, 0), 6);
        p.restore();
        p.setPen(QPen(withAlpha(lighter(ring, 0.7), 180), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - r - 10, c.y() - r - 10, 2 * r + 20, 2 * r + 20), 200 * 16, 140 * 16);
    }
}

void vignette(QPainter& p, int inset, int alpha) {
    // With a side of 1024 and an alpha of 90, the panel's corners lie 648 from the centre, 0.88 of
    // the radius, and get an alpha of about 66.
    QRadialGradient v(QPointF(kSize / 2.0, kSize / 2.0), kSize * 0.72);
    v.setColorAt(0.55, QColor(0, 0, 0, 0));
    v.setColorAt(1.0, QColor(0, 0, 0, alpha));
    p.fillRect(QRect(inset, inset, kSize - 2 * inset, kSize - 2 * inset), v);
    QRadialGradient glow(QPointF(kSize * 0.4, kSize * 0.35), kSize * 0.5);
    glow.setColorAt(0.0, QColor(255, 245, 220, 45));
    glow.setColorAt(1.0, QColor(255, 245, 220, 0));
    p.fillRect(QRect(inset, inset, kSize - 2 * inset, kSize - 2 * inset), glow);
}

QImage roundCorners(const QImage& src) {
    QImage img = newImage(kSize, kSize);
    QPainter p(&img);
    setupPainter(p);
    QPainterPath outer;
    // The radius has to equal the 64 used for the outer bevel, or the bevel's edge and the
    // picture's corner would part.
    outer.addRoundedRect(QRectF(0, 0, kSize, kSize), 64, 64);
    p.setClipPath(outer);
    p.drawImage(0, 0, src);
    p.end();
    return img;
}

QImage woodBoard() {
    QImage img = newImage(kSize, kSize, Qt::black);
    paintWoodBase(img);
    QPainter p(&img);
    setupPainter(p);
    // 54 is also the panel inset in paintWoodBase; the bevel and the vignette must use the same
    // value to meet the planks' edge.
    paintFrameBevel(p, 54, QColor(0xFF, 0xD9, 0xA0), QColor(0x3A, 0x1E, 0x0A));
    vignette(p, 54, 90);
    paintLines(p, QColor(0x5A, 0x33, 0x16), QColor(0xF2, 0xC9, 0x7E), QColor(0xFF, 0xF0, 0xD0));
    paintSockets(p, QColor(0xB3, 0x74, 0x3E), QColor(0x4E, 0x2A, 0x10), QColor(0xE0, 0xA8, 0x40));
    p.end();
    return roundCorners(img);
}

QImage slateBoard() {
    QImage img = newImage(kSize, kSize, Qt::black);
    // Frame: dark polished granite with flecks.
    const QColor frameA(0x2A, 0x30, 0x3C), frameB(0x46, 0x50, 0x60);
    shadePixels(img, img.rect(), [&](int x, int y) {
        const double n = fbm(x * 0.02, y * 0.02, 4, 201);
        const double fleck = valueNoise(x * 0.5, y * 0.5, 202) > 0.93 ? 0.25 : 0.0;
        return lighter(mix(frameA, frameB, n), fleck);
    });
    const int inset = 54;
    // Slate panel with pale marble veins.
    const QColor slateA(0x4E, 0x5E, 0x72), slateB(0x3A, 0x47, 0x58), vein(0xC9, 0xD4, 0xE0);
    shadePixels(img, QRect(inset, inset, kSize - 2 * inset, kSize - 2 * inset), [&](int x, int y) {
        const double base = fbm(x * 0.006, y * 0.006, 5, 301);
        QColor c = mix(slateA, slateB, base);
        const double warp = fbm(x * 0.004, y * 0.004, 4, 302);
        const double v = std::abs(std::sin((x * 0.6 + y * 0.8) * 0.006 + warp * 7.0));
        // A vein shows just where v is below 1/9: v = 0 gives 0.55, 0.05 gives 0.17 and 0.12 gives
        // nothing.
        const double veinT = std::pow(std::max(0.0, 1.0 - v * 9.0), 2.0) * 0.55;
        const double v2 = std::abs(std::sin((x * 0.9 - y * 0.4) * 0.011 + warp * 11.0));
        const double veinT2 = std::pow(std::max(0.0, 1.0 - v2 * 14.0), 2.0) * 0.3;
        // The two weights add up to at most 0.85, so the slate keeps a share of the colour even
        // where veins cross.
        return mix(c, vein, veinT + veinT2);
    });
    QPainter p(&img);
    setupPainter(p);
    paintFrameBevel(p, inset, QColor(0xC8, 0xD6, 0xE8), QColor(0x0A, 0x0E, 0x16));
    vignette(p, inset, 110);
    paintLines(p, QColor(0x1E, 0x26, 0x32), QColor(0xE8, 0xB9, 0x4A), QColor(0xFF, 0xF2, 0xC0));
    paintSockets(p, QColor(0xF4, 0xF1, 0xEA), QColor(0x9A, 0x9C, 0xA6), QColor(0xD9, 0xA4, 0x3A));
    p.end();
    return roundCorners(img);
}

}  // namespace

void makeBoards(Output& out) {
    out.savePng(QStringLiteral("Boards/board1.png"), woodBoard());
    out.savePng(QStringLiteral("Boards/board2.png"), slateBoard());
    // The point table for screens that read data rather than a C++ header.
    QByteArray json =
        "{\n  \"size\": 1024,\n  \"socketDiameter\": " + QByteArray::number(tavu::assets::kSocketDiameter) +
        ",\n  \"beadDiameter\": " + QByteArray::number(tavu::assets::kBeadOnBoard) + ",\n  \"points\": [\n";
    for (int i = 0; i < 9; ++i) {
        const auto& f = tavu::assets::kBoardPoints[static_cast<std::size_t>(i)];
        // The values come from the same constants as the pictures and stay fractions of the side.
        // number() writes a decimal point whatever the locale, as JSON needs.
        json += "    {\"x\": " + QByteArray::number(f.x) + ", \"y\": " + QByteArray::number(f.y) + "}";
        // JSON allows no comma after the last entry, so the ninth point gets only a newline.
        json += i < 8 ? ",\n" : "\n";
    }
    json += "  ]\n}\n";
    out.saveBytes(QStringLiteral("Boards/points.json"), json);
}

}  // namespace assetgen
