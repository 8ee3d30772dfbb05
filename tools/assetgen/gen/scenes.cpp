// Full pictures: the Goa city card, the menu and match backgrounds, the
// wordmark and the app icon.
#include "draw.h"

#include <QFont>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// Draws one palm as a flat silhouette in c, with base at the foot of the trunk and a negative lean
// tilting it left. For base (110, 372), height 250 and lean 46 the crown sits at (156, 122). It
// leaves the painter with no pen and with c as its brush, so callers must set their own
// afterwards.
void palm(QPainter& p, QPointF base, double height, double lean, const QColor& c) {
    // Trunk: a tapering curve made of slightly bulging rings.
    const QPointF top = base + QPointF(lean, -height);
    // The control point takes only a tenth of the lean at just over half the height, so the trunk
    // starts out nearly upright and bends more towards the crown.
    const QPointF ctrl = base + QPointF(lean * 0.1, -height * 0.55);
    auto at = [&](double t) {
        const double u = 1 - t;
        return u * u * base + 2 * u * t * ctrl + t * t * top;
    };
    QPolygonF left, right;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const double t = i / static_cast<double>(steps);
        // The direction of the curve comes from two nearby points, clamped so that neither end
        // samples outside 0 to 1. Turning it by a quarter gives the normal along which the trunk
        // gets its width.
        const QPointF d = at(std::min(1.0, t + 0.01)) - at(std::max(0.0, t - 0.01));
        const double len = std::hypot(d.x(), d.y());
        const QPointF n(-d.y() / len, d.x() / len);
        // Half the trunk's width: 11 pixels at the foot, 6 at the crown.
        const double w = 11 - 5 * t;
        left << at(t) + n * w;
        // Prepending reverses this side, so left followed by right runs up one edge and down the
        // other. Appending instead would make the outline cross itself.
        right.prepend(at(t) - n * w);
    }
    QPainterPath trunk;
    trunk.addPolygon(left + right);
    trunk.closeSubpath();
    p.fillPath(trunk, c);
    p.setPen(QPen(lighter(c, 0.12), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Rings start at 1/12 and stop at 11/12, so sampling 0.01 to either side needs no clamping
    // here. They are slightly narrower than the trunk, and the 3 pixel drop at one end tilts them.
    for (int i = 1; i < 12; ++i) {
        const double t = i / 12.0;
        const QPointF d = at(t + 0.01) - at(t - 0.01);
        const double len = std::hypot(d.x(), d.y());
        const QPointF n(-d.y() / len, d.x() / len);
        const double w = 9 - 4 * t;
        p.drawLine(at(t) + n * w, at(t) - n * w + QPointF(0, 3));
    }
    p.setPen(Qt::NoPen);
    // Fronds.
    const double angles[] = {-170, -140, -105, -70, -35, -8, 25, 160};
    for (double a : angles) {
        const double rad = a * M_PI / 180.0;
        const double len = height * 0.42;
        // Y grows downwards, so negative angles point up. The vertical reach is squashed and then
        // lowered by 0.35 of the length to make the tips droop. At height 250 the frond at -70
        // degrees ends about 22 pixels above the crown, while the one at 25 degrees ends about 63
        // below it.
        const QPointF tip = top + QPointF(std::cos(rad) * len, std::sin(rad) * len * 0.6 + len * 0.35);
        const QPointF mid =
            top + QPointF(std::cos(rad) * len * 0.55, std::sin(rad) * len * 0.55 - len * 0.05);
        const QPointF normal(-std::sin(rad) * 10, std::cos(rad) * 10);
        QPainterPath leaf;
        leaf.moveTo(top);
        // The two edges share their end points but bend through control points 16 pixels to one
        // side and 4 to the other, which gives the leaf its body. These offsets are fixed and do
        // not scale with the palm's height.
        leaf.quadTo(mid - normal * 1.6, tip);
        leaf.quadTo(mid + normal * 0.4, top);
        p.fillPath(leaf, c);
    }
    // Three nuts hang just below the crown, the middle one 4 pixels lower than its neighbours.
    p.setBrush(c);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(top + QPointF(-7 + i * 7, 8 + (i % 2) * 4), 6, 6);
}

// Paints the card from back to front, and the order matters: the sea covers whatever reaches below
// the horizon, the sand covers the lower glints, and the palms stand over everything.
QImage goa() {
    const int w = 640, h = 400;
    QImage img = newImage(w, h);
    QPainter p(&img);
    setupPainter(p);
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, w, h), 32, 32);
    p.setClipPath(card);
    const double horizon = 240;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(0x4B, 0x2C, 0x85));
    sky.setColorAt(0.45, QColor(0xC8, 0x48, 0x7A));
    sky.setColorAt(0.8, QColor(0xFF, 0x8E, 0x5E));
    sky.setColorAt(1.0, QColor(0xFF, 0xD2, 0x7F));
    p.fillRect(QRectF(0, 0, w, horizon), sky);
    // Sun and glow, half sunk.
    const QPointF sun(430, horizon - 6);
    QRadialGradient glow(sun, 220);
    glow.setColorAt(0, QColor(255, 236, 170, 170));
    glow.setColorAt(1, QColor(255, 200, 140, 0));
    p.fillRect(QRectF(0, 0, w, horizon), glow);
    // Setting a clip rectangle replaces the rounded card clip instead of adding to it, so the
    // state is saved and then restored for the layers that follow. With its centre 6 pixels above
    // the horizon and a radius of 62, the sun shows 68 of its 124 pixels of height.
    p.save();
    p.setClipRect(QRectF(0, 0, w, horizon));
    QLinearGradient sg(0, sun.y() - 60, 0, sun.y() + 10);
    sg.setColorAt(0, QColor(0xFF, 0xF4, 0xC0));
    sg.setColorAt(1, QColor(0xFF, 0xB0, 0x50));
    p.setBrush(sg);
    p.setPen(Qt::NoPen);
    p.drawEllipse(sun, 62, 62);
    p.restore();
    // Clouds.
    Rng rng(77);
    // One generator with a fixed seed feeds the clouds, the glints and the sand in turn. Adding or
    // removing a draw here also changes the glints and grains further down.
    for (int i = 0; i < 6; ++i) {
        const QPointF c(rng.range(20, 620), rng.range(40, 150));
        QPainterPath cloud;
        cloud.addEllipse(c, rng.range(50, 90), rng.range(7, 12));
        // The cloud's path is never filled itself; a pale shadow with no offset is the whole
        // cloud.
        softShadow(p, cloud, QColor(255, 190, 200, 110), QPointF(0, 0), 5);
    }
    // Distant headland.
    QPainterPath land;
    land.moveTo(0, horizon);
    // A cubic curve stays below its control points, so the hill rises only about 24 pixels.
    // Closing the path gives it a flat foot along the horizon.
    land.cubicTo(60, horizon - 30, 140, horizon - 34, 230, horizon);
    land.closeSubpath();
    p.fillPath(land, QColor(0x6A, 0x35, 0x6E));
    // Sea with the sun's path on it.
    QLinearGradient sea(0, horizon, 0, h);
    sea.setColorAt(0, QColor(0xE0, 0x7A, 0x8A));
    sea.setColorAt(0.35, QColor(0x7A, 0x4E, 0x9A));
    sea.setColorAt(1, QColor(0x2E, 0x5E, 0x9A));
    p.fillRect(QRectF(0, horizon, w, h - horizon), sea);
    // Going down, the streaks shrink from about 60 to 21 pixels of half width, and their alpha
    // falls from 200 to 70. The last ones lie below the waterline and disappear under the beach.
    for (int i = 0; i < 14; ++i) {
        const double y = horizon + 6 + i * 6.5;
        const double half = 60 - i * 3.0 + rng.range(-8, 8);
        p.fillRect(QRectF(sun.x() - half + rng.range(-6, 6), y, 2 * half, 2.5),
                   QColor(255, 230, 160, 200 - i * 10));
    }
    // Beach and surf line.
    QPainterPath beach;
    beach.moveTo(0, 300);
    beach.cubicTo(180, 282, 380, 318, 640, 292);
    beach.lineTo(640, h);
    beach.lineTo(0, h);
    beach.closeSubpath();
    QPainterPath foam;
    // The same curve as the beach edge, moved up 4 pixels. Stroked 8 wide, the foam reaches down
    // to the edge of the sand, so a change to one curve has to be made in the other.
    foam.moveTo(0, 296);
    foam.cubicTo(180, 278, 380, 314, 640, 288);
    QPainterPathStroker st;
    st.setWidth(8);
    st.setCapStyle(Qt::RoundCap);
    p.fillPath(st.createStroke(foam), QColor(255, 255, 255, 150));
    QLinearGradient sand(0, 290, 0, h);
    sand.setColorAt(0, QColor(0xF6, 0xC9, 0x8E));
    sand.setColorAt(1, QColor(0xD9, 0x92, 0x5E));
    p.fillPath(beach, sand);
    // Grains start at 305 because the beach edge dips to about 302 at its lowest, which keeps them
    // all off the water.
    for (int i = 0; i < 220; ++i)
        p.fillRect(QRectF(rng.range(0, w), rng.range(305, h), 2, 2), QColor(255, 240, 210, 70));
    // Palms and birds in silhouette.
    const QColor sil(0x3A, 0x20, 0x46);
    palm(p, QPointF(110, 372), 250, 46, sil);
    palm(p, QPointF(190, 380), 180, -30, darker(sil, -0.1));
    palm(p, QPointF(590, 378), 160, -40, sil);
    p.setPen(QPen(sil, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (auto pt : {QPointF(320, 90), QPointF(350, 110), QPointF(300, 120)}) {
        // Qt measures arc angles in sixteenths of a degree, so each wing runs from 30 to 150
        // degrees. Two arcs meeting at pt.x() make one bird.
        p.drawArc(QRectF(pt.x() - 12, pt.y(), 12, 10), 30 * 16, 120 * 16);
        p.drawArc(QRectF(pt.x(), pt.y(), 12, 10), 30 * 16, 120 * 16);
    }
    p.end();
    return img;
}

// Draws soft, pale discs on a separate layer, so the blur touches only them and not the picture
// beneath. It opens its own painter on img, so the caller must have closed any other painter on
// that image first.
void bokeh(QImage& img, Rng& rng, int count, double minR, double maxR, int maxAlpha) {
    QImage layer = newImage(img.width(), img.height());
    QPainter p(&layer);
    setupPainter(p);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double r = rng.range(minR, maxR);
        // Alpha varies between 30 and 100 percent of the maximum, so a maxAlpha of 40 gives values
        // from 12 to 40.
        p.setBrush(QColor(255, 240, 220, static_cast<int>(rng.range(maxAlpha * 0.3, maxAlpha))));
        p.drawEllipse(QPointF(rng.range(0, img.width()), rng.range(0, img.height())), r, r);
    }
    p.end();
    blur(layer, 10);
    QPainter q(&img);
    q.drawImage(0, 0, layer);
}

// A faint lattice of the board's lines, repeated over the picture.
void latticePattern(QPainter& p, QSizeF size, double cell, const QColor& c) {
    p.setPen(QPen(c, 3));
    p.setBrush(Qt::NoBrush);
    // Running one cell past the size makes sure the far edges are covered: 2800 with a cell of 220
    // takes 14 cells, or 3080 pixels. Neighbouring cells draw their common edge twice, so with a
    // translucent colour those edges come out stronger than the diagonals.
    for (double y = 0; y < size.height() + cell; y += cell)
        for (double x = 0; x < size.width() + cell; x += cell) {
            p.drawRect(QRectF(x, y, cell, cell));
            p.drawLine(QPointF(x, y), QPointF(x + cell, y + cell));
            p.drawLine(QPointF(x + cell, y), QPointF(x, y + cell));
            p.drawEllipse(QPointF(x, y), 7, 7);
        }
}

// Builds the picture in three stages: gradient, rays and lattice, then the blurred discs, then a
// dark rim over it all. The inner block exists to destroy the first painter before bokeh() opens
// another on the same image.
QImage menuBackground() {
    const int w = 1080, h = 1920;
    QImage img = newImage(w, h);
    {
        QPainter p(&img);
        setupPainter(p);
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0.0, QColor(0x3E, 0x25, 0x78));
        g.setColorAt(0.45, QColor(0x8E, 0x3E, 0x96));
        g.setColorAt(0.8, QColor(0xE0, 0x5E, 0x7E));
        g.setColorAt(1.0, QColor(0xFF, 0x9A, 0x6B));
        p.fillRect(img.rect(), g);
        // Sunburst from behind the logo area.
        const QPointF c(w / 2.0, h * 0.28);
        for (int i = 0; i < 24; ++i) {
            QPainterPath ray;
            // A ray starts every 15 degrees and is 7 wide, leaving gaps of 8. The length of 2400
            // carries each one past the farthest corner, which is about 1480 pixels from the
            // centre.
            const double a0 = i * 15.0 * M_PI / 180.0, a1 = (i * 15.0 + 7.0) * M_PI / 180.0;
            ray.moveTo(c);
            ray.lineTo(c + QPointF(std::cos(a0), std::sin(a0)) * 2400);
            ray.lineTo(c + QPointF(std::cos(a1), std::sin(a1)) * 2400);
            ray.closeSubpath();
            p.fillPath(ray, QColor(255, 255, 255, 12));
        }
        QRadialGradient glow(c, 700);
        glow.setColorAt(0, QColor(255, 220, 180, 90));
        glow.setColorAt(1, QColor(255, 220, 180, 0));
        p.fillRect(img.rect(), glow);
        p.save();
        // Moves the origin to the pivot, turns, then steps back by half of 2800 so that the
        // lattice is centred on the pivot. The farthest corner of the picture is about 1270 pixels
        // away, inside the 1400 half side, so no corner is left bare at this angle.
        p.translate(w / 2.0, h * 0.6);
        p.rotate(45);
        p.translate(-1400, -1400);
        latticePattern(p, QSizeF(2800, 2800), 220, QColor(255, 255, 255, 14));
        p.restore();
    }
    Rng rng(1001);
    bokeh(img, rng, 40, 14, 60, 40);
    QPainter p(&img);
    // The rim darkening starts 0.6 of the way out, about 749 pixels from the centre. Being drawn
    // last, it dims the discs as well.
    QRadialGradient v(QPointF(w / 2.0, h / 2.0), h * 0.65);
    v.setColorAt(0.6, QColor(0, 0, 0, 0));
    v.setColorAt(1.0, QColor(20, 0, 40, 110));
    p.fillRect(img.rect(), v);
    p.end();
    return img;
}

// Follows the same stages as menuBackground(), again closing the first painter before the discs
// are added.
QImage matchBackground() {
    const int w = 1080, h = 1920;
    QImage img = newImage(w, h);
    {
        QPainter p(&img);
        setupPainter(p);
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0.0, QColor(0x1C, 0x7F, 0x86));
        g.setColorAt(0.5, QColor(0x1E, 0x5B, 0x74));
        g.setColorAt(1.0, QColor(0x1B, 0x2A, 0x4A));
        p.fillRect(img.rect(), g);
        QRadialGradient light(QPointF(w / 2.0, h * 0.5), 900);
        light.setColorAt(0, QColor(255, 240, 200, 70));
        light.setColorAt(1, QColor(255, 240, 200, 0));
        p.fillRect(img.rect(), light);
        // Small scattered diamonds.
        Rng rng(2002);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 160; ++i) {
            const QPointF c(rng.range(0, w), rng.range(0, h));
            p.fillPath(polygonPath(c, rng.range(4, 12), 4, 0),
                       QColor(255, 255, 255, static_cast<int>(rng.range(8, 26))));
        }
    }
    // The discs have a generator of their own, so changing the number of diamonds does not move
    // them.
    Rng rng(2003);
    bokeh(img, rng, 24, 20, 70, 22);
    QPainter p(&img);
    // Clear out to about 655 pixels from the centre, more than the half width of 540, so across
    // the middle of the screen this layer darkens nothing.
    QRadialGradient v(QPointF(w / 2.0, h / 2.0), h * 0.62);
    v.setColorAt(0.55, QColor(0, 0, 0, 0));
    v.setColorAt(1.0, QColor(0, 10, 30, 140));
    p.fillRect(img.rect(), v);
    p.end();
    return img;
}

QPainterPath wordPath(const QString& family, const QString& text, int pixelSize, QPointF centre) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF r = path.boundingRect();
    // Centres the drawn outline of the letters and not their baseline or advance width, so the
    // word looks centred whatever side bearings the font has.
    path.translate(centre - r.center());
    // With the default odd-even rule, overlapping contours in a glyph would show up as holes; the
    // winding rule keeps them solid.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Stacks the word from widest to narrowest: a navy outline, a cream one, then the gradient
// letters. Each layer hides the middle of the one below, so the drawing order is what makes the
// borders.
QImage logo(const QString& family) {
    const int w = 1024, h = 512;
    QImage img = newImage(w, h);
    QPainter p(&img);
    setupPainter(p);
    const QPainterPath word = wordPath(family, QStringLiteral("Tavu"), 300, QPointF(w / 2.0, 210));
    auto stroke = [](const QPainterPath& path, double width) {
        QPainterPathStroker s;
        s.setWidth(width);
        s.setJoinStyle(Qt::RoundJoin);
        s.setCapStyle(Qt::RoundCap);
        // The stroker returns only a band along the outline, so the letters are united with it to
        // fill the middle. Half the width falls outside the letters: 44 adds 22 pixels all round,
        // 18 adds 9.
        return s.createStroke(path).united(path);
    };
    const QPainterPath outline = stroke(word, 44);
    softShadow(p, outline, QColor(30, 10, 40, 150), QPointF(0, 14), 10);
    p.fillPath(outline, palette::navy);
    p.fillPath(stroke(word, 18), QColor(0xFF, 0xF4, 0xE0));
    const QRectF r = word.boundingRect();
    QLinearGradient fill(0, r.top(), 0, r.bottom());
    fill.setColorAt(0.0, QColor(0xFF, 0xE0, 0x7A));
    fill.setColorAt(0.5, palette::honey);
    fill.setColorAt(1.0, palette::coral);
    p.fillPath(word, fill);
    p.save();
    p.setClipPath(word);
    QPainterPath gloss;
    // The ellipse starts 0.9 of the word's height above it and is 1.35 high, so the shine ends 45
    // percent of the way down. The clip keeps it inside the letters and is dropped before the rod
    // is drawn.
    gloss.addEllipse(QRectF(r.left() - 40, r.top() - r.height() * 0.9, r.width() + 80, r.height() * 1.35));
    p.fillPath(gloss, QColor(255, 255, 255, 70));
    p.restore();
    // A winning diagonal under the word: three beads on a golden rod.
    QPainterPath rod;
    rod.addRoundedRect(QRectF(300, 418, 424, 22), 11, 11);
    softShadow(p, rod, QColor(0, 0, 0, 120), QPointF(0, 6), 6);
    QLinearGradient rg(0, 418, 0, 440);
    rg.setColorAt(0, QColor(0xFF, 0xE3, 0x8A));
    rg.setColorAt(1, palette::gold);
    p.fillPath(rod, rg);
    const int beads[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        const QImage b =
            beadPicture(beads[i]).scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Left edges fall at 290, 472 and 654, and the 120 pixel boxes span 372 to 492, so the
        // beads cover the rod at both ends and in the middle.
        p.drawImage(QPointF(300 + i * 182 - 40 + 30, 372), b);
    }
    p.end();
    return img;
}

QImage appIcon() {
    const int s = 512;
    QImage img = newImage(s, s);
    QPainter p(&img);
    setupPainter(p);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, s, s), 112, 112);
    QLinearGradient g(0, 0, s, s);
    g.setColorAt(0, QColor(0x6B, 0x3F, 0xA0));
    g.setColorAt(1, QColor(0xE8, 0x4A, 0x6F));
    p.fillPath(tile, g);
    // Stays in force to the end, so no later layer can spill past the rounded corners.
    p.setClipPath(tile);
    QRadialGradient glow(QPointF(s * 0.35, s * 0.3), s * 0.7);
    glow.setColorAt(0, QColor(255, 220, 180, 90));
    glow.setColorAt(1, QColor(255, 220, 180, 0));
    p.fillRect(QRectF(0, 0, s, s), glow);
    // The board in miniature.
    const double lo = 110, hi = 402, mid = 256;
    // Numbers the nine points row by row from the top left. Point 5 has remainder 2 and quotient
    // 1, which gives (402, 256).
    auto pt = [&](int i) {
        return QPointF(i % 3 == 0 ? lo : i % 3 == 1 ? mid : hi, i / 3 == 0 ? lo : i / 3 == 1 ? mid : hi);
    };
    // Index pairs for pt(): six horizontal pieces, six vertical, four from the centre to the
    // corners, and four joining the middles of neighbouring sides.
    const int lines[20][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {6, 7}, {7, 8}, {0, 3}, {3, 6}, {1, 4}, {4, 7},
                              {2, 5}, {5, 8}, {0, 4}, {4, 8}, {2, 4}, {4, 6}, {1, 3}, {1, 5}, {3, 7}, {5, 7}};
    QPainterPath path;
    for (const auto& l : lines) {
        path.moveTo(pt(l[0]));
        path.lineTo(pt(l[1]));
    }
    QPainterPathStroker st;
    st.setWidth(16);
    st.setCapStyle(Qt::RoundCap);
    st.setJoinStyle(Qt::RoundJoin);
    // All lines become one shape that is filled once, so the translucent colour does not build up
    // where they cross.
    const QPainterPath lineShape = st.createStroke(path);
    softShadow(p, lineShape, QColor(40, 0, 40, 120), QPointF(0, 6), 5);
    p.fillPath(lineShape, QColor(0xFF, 0xF4, 0xE0, 235));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        p.setBrush(QColor(0xFF, 0xF4, 0xE0));
        p.drawEllipse(pt(i), 20, 20);
    }
    // Points 6, 4 and 2 form the rising diagonal, a finished row of three. Half of 124 is 62, so
    // the 58 sets each bead 4 pixels lower than centred; the pair below uses 55 and 51 for the
    // same drop.
    for (int i : {6, 4, 2}) {
        const QImage b = beadPicture(1).scaled(124, 124, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(pt(i) - QPointF(62, 58), b);
    }
    for (int i : {0, 8}) {
        const QImage b = beadPicture(2).scaled(110, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(pt(i) - QPointF(55, 51), b);
    }
    sheen(p, tile, 0.18);
    p.end();
    return img;
}

}  // namespace

// Each picture sets up its own image and random seeds, so these calls do not affect one another's
// content. The paths are what the manifest is compared with, and their folder prefixes are what
// the contact sheets select by, so renaming one means changing those too. Only the logo needs the
// font.
void makeScenes(Output& out, const QString& fontFamily) {
    out.savePng(QStringLiteral("Citys/goa.png"), goa());
    out.savePng(QStringLiteral("UI/menu_bg.png"), menuBackground());
    out.savePng(QStringLiteral("UI/match_bg.png"), matchBackground());
    out.savePng(QStringLiteral("UI/logo.png"), logo(fontFamily));
    out.savePng(QStringLiteral("UI/app_icon.png"), appIcon());
}

}  // namespace assetgen
