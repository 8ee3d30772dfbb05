// Interface pictures: coin, cash gem, stars, skip tokens, the toss coin's
// two faces, the spin wheel and its pointer, nine-slice buttons and a panel;
// the dashboard tabs' tiles and icons come from tabs.cpp, the alerts' badge
// pictures from badges.cpp.
#include "draw.h"

#include "platform/assets/assets.h"

#include <QRadialGradient>

#include <cmath>

namespace assetgen {
namespace {

// Draws the interface pictures with vector paths, each function painting onto its own new image
// and returning it for saving. Painting runs from back to front: shadow first, then the darker
// edge, the body, and finally gloss and outlines, so changing the order of steps changes what is
// visible. Small helpers build, round and emboss shapes, and both the reward coin and the toss
// coin go through one disc painter that takes the emblem as a callback. The finished coin is in
// turn reused as decoration on the wheel.
QPainterPath circle(QPointF c, double r) {
    QPainterPath p;
    p.addEllipse(c, r, r);
    return p;
}

// A stroke is centred on the outline, so a width of twice the radius adds exactly one radius
// outside, and the union fills the inside again. The result is larger than the input: a star with
// a 54 px tip rounded by 6 reaches 60 px.
QPainterPath rounded(const QPainterPath& shape, double radius) {
    QPainterPathStroker s;
    s.setWidth(radius * 2);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(shape).united(shape).simplified();
}

// A metal disc with a reeded rim; `face` draws the emblem.
template <typename Emblem>
QImage coinDisc(int size, const QColor& metal, Emblem face) {
    QImage img = newImage(size, size);
    QPainter p(&img);
    setupPainter(p);
    // All measures are given for a 128 px coin and scaled from there, so the 256 px toss faces use
    // s = 2. The centre sits slightly high to leave room below for the edge and the shadow.
    const double s = size / 128.0;
    const QPointF c(64 * s, 62 * s);
    const double r = 56 * s;
    softShadow(p, circle(c, r), QColor(0, 0, 0, 90), QPointF(0, 4 * s), static_cast<int>(4 * s));
    // Edge (thickness) below the face.
    p.fillPath(circle(c + QPointF(0, 3 * s), r), darker(metal, 0.45));
    // The highlight is up and to the left, as if lit from there. The inner dish below has its
    // highlight at the lower right instead, which makes it look sunken.
    QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.4), r * 1.5);
    g.setColorAt(0, lighter(metal, 0.55));
    g.setColorAt(0.5, metal);
    g.setColorAt(1, darker(metal, 0.3));
    p.fillPath(circle(c, r), g);
    p.setPen(QPen(withAlpha(darker(metal, 0.35), 160), 1.2 * s));
    // Sixty short strokes, 6 degrees apart, form the reeding. They stay inside the face, from 1.5
    // to 6 units in from its border.
    for (int i = 0; i < 60; ++i) {
        const double a = i * 6.0 * M_PI / 180.0;
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * (r - 1.5 * s),
                   c + QPointF(std::cos(a), std::sin(a)) * (r - 6 * s));
    }
    const double inner = r * 0.78;
    QRadialGradient ig(c + QPointF(r * 0.3, r * 0.35), inner * 1.4);
    ig.setColorAt(0, lighter(metal, 0.3));
    ig.setColorAt(0.6, metal);
    ig.setColorAt(1, darker(metal, 0.15));
    p.setPen(QPen(darker(metal, 0.3), 2.5 * s));
    p.setBrush(ig);
    p.drawEllipse(c, inner, inner);
    // The emblem receives the dish's centre and radius in pixels, so it should size itself from
    // these. It is drawn before the shine so that the gloss lies over it too.
    face(p, c, inner);
    // Shine across the top.
    p.save();
    // The shine ellipse sticks out above the coin, so it is clipped to the disc; restore() then
    // removes the clip.
    p.setClipPath(circle(c, r));
    QPainterPath shine;
    shine.addEllipse(QRectF(c.x() - r * 0.8, c.y() - r * 1.05, r * 1.2, r * 0.8));
    p.fillPath(shine, QColor(255, 255, 255, 60));
    p.restore();
    p.end();
    return img;
}

void embossed(QPainter& p, const QPainterPath& shape, const QColor& metal, double s) {
    p.save();
    // The two shifts add up: the dark copy sits 1.8 units down and the light copy 1.4 units up
    // from the true position. With the real shape painted over both, only thin edges remain, which
    // read as relief.
    p.translate(0, 1.8 * s);
    p.fillPath(shape, darker(metal, 0.4));
    p.translate(0, -3.2 * s);
    p.fillPath(shape, lighter(metal, 0.6));
    p.restore();
    // The gradient follows the shape's own bounds, so an emblem of any size runs through the full
    // range from light to dark.
    QLinearGradient g(shape.boundingRect().topLeft(), shape.boundingRect().bottomLeft());
    g.setColorAt(0, lighter(metal, 0.3));
    g.setColorAt(1, darker(metal, 0.1));
    p.fillPath(shape, g);
}

QImage coin() {
    const QColor gold(0xF5, 0xB8, 0x3D);
    return coinDisc(128, gold, [&](QPainter& p, QPointF c, double r) {
        embossed(p, rounded(starPath(c, r * 0.62, r * 0.28), 2), gold, 1.0);
    });
}

QImage tossFace(bool heads) {
    const QColor metal = heads ? QColor(0xF5, 0xB8, 0x3D) : QColor(0xC4, 0xCC, 0xD8);
    // Both faces share size, rim and lighting and differ only in metal and emblem, so a flip can
    // alternate between them without the coin changing shape.
    return coinDisc(256, metal, [&](QPainter& p, QPointF c, double r) {
        if (heads) {
            // Sun: disc and rays.
            QPainterPath sun = circle(c, r * 0.34);
            for (int i = 0; i < 12; ++i) {
                const double a = i * 30.0 * M_PI / 180.0;
                const QPointF d(std::cos(a), std::sin(a));
                // The direction turned by a quarter, used to spread the base of the ray to both
                // sides. The base starts at 0.44 of the radius and the disc ends at 0.34, which
                // leaves a gap between them.
                const QPointF n(-d.y(), d.x());
                QPainterPath ray;
                ray.moveTo(c + d * r * 0.44 + n * r * 0.08);
                ray.lineTo(c + d * r * 0.72);
                ray.lineTo(c + d * r * 0.44 - n * r * 0.08);
                ray.closeSubpath();
                sun.addPath(ray);
            }
            sun.setFillRule(Qt::WindingFill);
            embossed(p, rounded(sun.simplified(), 1.5), metal, 2.0);
        } else {
            // The crescent is a disc with a smaller, offset disc cut out of its upper right, and
            // the two stars are placed towards that side.
            QPainterPath moon = circle(c + QPointF(-r * 0.08, 0), r * 0.55)
                                    .subtracted(circle(c + QPointF(r * 0.18, -r * 0.14), r * 0.46));
            moon.addPath(starPath(c + QPointF(r * 0.36, r * 0.28), r * 0.16, r * 0.07));
            moon.addPath(starPath(c + QPointF(r * 0.14, -r * 0.5), r * 0.1, r * 0.045));
            // addPath() only appends outlines without merging them, and the default odd-even rule
            // would turn an overlap between star and moon into a hole.
            moon.setFillRule(Qt::WindingFill);
            embossed(p, moon, metal, 2.0);
        }
    });
}

QImage cash() {
    QImage img = newImage(128, 128);
    QPainter p(&img);
    setupPainter(p);
    const QColor base(0x2B, 0xC4, 0x8A);
    // A brilliant-cut gem seen from the side: table, crown and pavilion.
    const QPointF tl(30, 38), tr(98, 38), ml(10, 56), mr(118, 56), tip(64, 118);
    QPainterPath gem;
    gem.moveTo(tl);
    gem.lineTo(tr);
    gem.lineTo(mr);
    gem.lineTo(tip);
    gem.lineTo(ml);
    gem.closeSubpath();
    softShadow(p, gem, QColor(0, 60, 40, 110), QPointF(0, 5), 5);
    // Fills one polygon from its corners, which must be given in order around the outline or the
    // shape would cross itself.
    auto facet = [&](std::initializer_list<QPointF> pts, const QColor& c) {
        QPainterPath f;
        bool first = true;
        for (const QPointF& pt : pts) {
            if (first)
                f.moveTo(pt);
            else
                f.lineTo(pt);
            first = false;
        }
        f.closeSubpath();
        p.fillPath(f, c);
    };
    // Two inner corners on the widest line of the gem. With them the six facets cover the whole
    // outline without gaps, lighter on the left and darker on the right to suggest light from the
    // left.
    const QPointF c1(46, 56), c2(82, 56);
    facet({tl, tr, c2, c1}, lighter(base, 0.45));
    facet({tl, c1, ml}, lighter(base, 0.2));
    facet({tr, mr, c2}, darker(base, 0.05));
    facet({ml, c1, tip}, base);
    facet({c1, c2, tip}, lighter(base, 0.1));
    facet({c2, mr, tip}, darker(base, 0.25));
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(ml, mr);
    // The outline comes after the facets because each of them would otherwise paint over the inner
    // half of the line.
    p.setPen(QPen(darker(base, 0.45), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(gem);
    p.fillPath(starPath(QPointF(40, 44), 9, 2.5, 4, 0), QColor(255, 255, 255, 230));
    p.end();
    return img;
}

QImage star(bool filled) {
    QImage img = newImage(128, 128);
    QPainter p(&img);
    setupPainter(p);
    // Both variants use this one shape, so a star can switch from empty to filled without moving
    // or changing size.
    const QPainterPath shape = rounded(starPath(QPointF(64, 68), 54, 25), 6);
    if (filled) {
        softShadow(p, shape, QColor(120, 60, 0, 110), QPointF(0, 5), 5);
        // A copy 4 px lower shows only along the bottom and gives the star some thickness.
        p.fillPath(shape.translated(0, 4), palette::gold);
        QLinearGradient g(0, 14, 0, 120);
        g.setColorAt(0, QColor(0xFF, 0xE6, 0x8A));
        g.setColorAt(0.55, palette::honey);
        g.setColorAt(1, QColor(0xF0, 0x90, 0x20));
        p.fillPath(shape, g);
        p.save();
        p.setClipPath(shape);
        QPainterPath gloss;
        gloss.addEllipse(QRectF(20, 0, 70, 60));
        p.fillPath(gloss, QColor(255, 255, 255, 80));
        p.restore();
        p.setPen(QPen(darker(palette::gold, 0.15), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    } else {
        p.fillPath(shape, QColor(0x23, 0x30, 0x5E, 110));
        p.save();
        p.setClipPath(shape);
        // Subtracting the shape moved down by 6 px leaves slivers along its upper edges. Their
        // shadow, clipped to the star, falls inwards and makes the empty slot look recessed.
        softShadow(p, QPainterPath(shape).subtracted(shape.translated(0, 6)), QColor(0, 0, 0, 120),
                   QPointF(0, 0), 4);
        p.restore();
        p.setPen(QPen(QColor(255, 255, 255, 130), 3));
        p.setBrush(Qt::NoBrush);
        // The light rim sits slightly low, as if catching light on the lower lip of the hollow.
        p.drawPath(shape.translated(0, 1.5));
    }
    p.end();
    return img;
}

QImage skipToken(bool available) {
    QImage img = newImage(96, 96);
    QPainter p(&img);
    setupPainter(p);
    const QColor base = available ? palette::teal : palette::berry;
    const QPointF c(48, 46);
    // The disc is centred a little above the middle to leave space for the shadow beneath it.
    const QPainterPath disc = circle(c, 40);
    softShadow(p, disc, QColor(0, 0, 0, 90), QPointF(0, 4), 4);
    glossyFill(p, disc, base);
    p.setPen(QPen(QColor(255, 255, 255, 230), 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 38, 38);
    // Hourglass.
    QPainterPath glass;
    // The glass narrows to 8 px at its waist, from x = 44 to 52 at y = 46, and mirrors left to
    // right about x = 48. The sand shapes are centred on the same axis.
    glass.moveTo(34, 26);
    glass.lineTo(62, 26);
    glass.cubicTo(62, 40, 52, 42, 52, 46);
    glass.cubicTo(52, 50, 62, 52, 62, 66);
    glass.lineTo(34, 66);
    glass.cubicTo(34, 52, 44, 50, 44, 46);
    glass.cubicTo(44, 42, 34, 40, 34, 26);
    glass.closeSubpath();
    p.fillPath(glass, QColor(255, 255, 255, 235));
    QPainterPath sandTop;
    sandTop.moveTo(39, 32);
    sandTop.lineTo(57, 32);
    sandTop.quadTo(54, 40, 48, 44);
    sandTop.quadTo(42, 40, 39, 32);
    QPainterPath sandBottom;
    sandBottom.moveTo(38, 63);
    sandBottom.quadTo(48, 52, 58, 63);
    sandBottom.closeSubpath();
    const QColor grain = available ? QColor(0xF5, 0xB8, 0x3D) : darker(base, 0.2);
    // Sand remains in the upper half only while the skip is available; a spent token shows it all
    // at the bottom.
    if (available)
        p.fillPath(sandTop, grain);
    p.fillPath(sandBottom, grain);
    // The two bars are painted last so that they cover the flat ends of the glass at y = 26 and
    // 66.
    p.fillRect(QRectF(30, 22, 36, 5), QColor(255, 255, 255));
    p.fillRect(QRectF(30, 65, 36, 5), QColor(255, 255, 255));
    if (!available) {
        // The slash is drawn twice along the same line: the 3 px dark stroke over the 7 px white
        // one leaves a 2 px white border on each side, which keeps it visible over the hourglass.
        p.setPen(QPen(QColor(255, 255, 255, 240), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 72), QPointF(74, 20));
        p.setPen(QPen(darker(base, 0.2), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 72), QPointF(74, 20));
    }
    p.end();
    return img;
}

QImage wheel() {
    const int size = 1024;
    QImage img = newImage(size, size);
    QPainter p(&img);
    setupPainter(p);
    const QPointF c(size / 2.0, size / 2.0);
    // Radii in pixels from the centre at 512. The outer ring leaves 12 px to the image edge, the
    // bulbs sit between 470 and 500, and the sectors end at 440.
    const double outer = 500, rim = 470, face = 440;
    softShadow(p, circle(c, outer), QColor(0, 0, 0, 120), QPointF(0, 10), 10);
    QRadialGradient rg(c + QPointF(-120, -160), outer * 1.5);
    rg.setColorAt(0, QColor(0xFF, 0xE0, 0x8A));
    rg.setColorAt(0.5, palette::honey);
    rg.setColorAt(1, palette::gold);
    p.fillPath(circle(c, outer), rg);
    p.fillPath(circle(c, rim), palette::navy);
    const QColor sectors[8] = {palette::coral, palette::honey, palette::teal, palette::plum,
                               palette::berry, palette::leaf,  palette::sky,  QColor(0xFF, 0x9A, 0x2A)};
    // The sector count is shared with the platform's asset constants. The colour table has eight
    // entries, so a larger count would read past its end.
    const int n = tavu::assets::kWheelSectors;
    for (int i = 0; i < n; ++i) {
        // Sector i is centred i * 45 degrees clockwise from the top.
        const double centreDeg = -90.0 + i * 360.0 / n;
        QPainterPath wedge;
        wedge.moveTo(c);
        // Qt measures arc angles counter-clockwise while centreDeg runs clockwise on screen, hence
        // the minus signs. With eight sectors, sector 0 starts at 112.5 degrees and sweeps -45 to
        // 67.5, so it straddles the top at 90.
        wedge.arcTo(QRectF(c.x() - face, c.y() - face, 2 * face, 2 * face), -(centreDeg - 180.0 / n),
                    -360.0 / n);
        wedge.closeSubpath();
        QRadialGradient wg(c, face);
        wg.setColorAt(0, lighter(sectors[i], 0.35));
        wg.setColorAt(0.75, sectors[i]);
        wg.setColorAt(1, darker(sectors[i], 0.2));
        p.fillPath(wedge, wg);
        // A coin in each sector near the rim.
        const double a = centreDeg * M_PI / 180.0;
        const QImage coinImg = coin().scaled(84, 84, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * face * 0.86;
        p.save();
        p.translate(at);
        // Turns each coin so that its top faces outwards; for sector 0 the angle is 0. The offset
        // of -42 then centres the 84 px picture on the translated origin.
        p.rotate(centreDeg + 90);
        p.drawImage(QPointF(-42, -42), coinImg);
        p.restore();
    }
    p.setPen(QPen(QColor(0xFF, 0xF4, 0xE0), 8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < n; ++i) {
        // The half step puts the spokes on the borders between sectors. They are drawn in a second
        // pass because the next wedge would otherwise cover half of each line.
        const double a = (-90.0 + (i + 0.5) * 360.0 / n) * M_PI / 180.0;
        p.drawLine(c, c + QPointF(std::cos(a), std::sin(a)) * face);
    }
    // Bulbs on the rim.
    for (int i = 0; i < 24; ++i) {
        // Twenty-four bulbs, 15 degrees apart, start half a step off so that none lies exactly at
        // the top. Their radius of 14 just fits the 30 px ring around 485.
        const double a = (i * 15.0 + 7.5) * M_PI / 180.0;
        const QPointF b = c + QPointF(std::cos(a), std::sin(a)) * 485;
        QRadialGradient bg(b + QPointF(-3, -3), 14);
        bg.setColorAt(0, Qt::white);
        bg.setColorAt(0.5, i % 2 ? QColor(0xFF, 0xF1, 0xA8) : QColor(0xFF, 0xD0, 0xD8));
        bg.setColorAt(1, withAlpha(palette::gold, 0));
        // The wide spoke pen is still set on the painter and would outline every bulb without
        // this.
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawEllipse(b, 14, 14);
    }
    // Shading over the face and the hub.
    QRadialGradient shade(c, face);
    // The shading stays clear up to 80% of the radius, about 352 px, and darkens from there to the
    // rim. It goes over coins and spokes alike so that the face reads as one surface.
    shade.setColorAt(0.8, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 70));
    p.fillPath(circle(c, face), shade);
    // The hub comes last and hides the point where the spokes and wedges meet.
    const QPainterPath hub = circle(c, 80);
    softShadow(p, hub, QColor(0, 0, 0, 130), QPointF(0, 8), 8);
    QRadialGradient hg(c + QPointF(-25, -30), 120);
    hg.setColorAt(0, QColor(0xFF, 0xE8, 0xA0));
    hg.setColorAt(1, palette::gold);
    p.fillPath(hub, hg);
    p.fillPath(rounded(starPath(c, 52, 24), 3), QColor(0xFF, 0xF4, 0xE0));
    p.end();
    return img;
}

QImage pointer() {
    QImage img = newImage(160, 200);
    QPainter p(&img);
    setupPainter(p);
    QPainterPath shape;
    shape.moveTo(80, 194);
    shape.cubicTo(60, 150, 18, 110, 18, 72);
    // The arc runs clockwise from the left side over the top to the right. Its box is centred on
    // (80, 72) with radius 62, so it begins at (18, 72), where the curve before it ends, and no
    // connecting line appears.
    shape.arcTo(QRectF(18, 10, 124, 124), 180, -180);
    shape.cubicTo(142, 110, 100, 150, 80, 194);
    shape.closeSubpath();
    softShadow(p, shape, QColor(0, 0, 0, 120), QPointF(0, 6), 6);
    p.fillPath(shape, Qt::white);
    const QPainterPath inner = shape.translated(0, 0);
    QPainterPathStroker st;
    st.setWidth(14);
    // Half of the 14 px stroke lies inside the outline, so removing it shrinks the shape by 7 px
    // and leaves the white underneath as an even border.
    const QPainterPath body = inner.subtracted(st.createStroke(inner));
    glossyFill(p, body, palette::berry);
    p.setPen(Qt::NoPen);
    QRadialGradient g(QPointF(74, 66), 30);
    g.setColorAt(0, QColor(0xFF, 0xF1, 0xA8));
    g.setColorAt(1, palette::gold);
    p.setBrush(g);
    p.drawEllipse(QPointF(80, 72), 24, 24);
    p.end();
    return img;
}

QImage button(const QColor& base) {
    const int w = 256, h = 112;
    QImage img = newImage(w, h);
    QPainter p(&img);
    setupPainter(p);
    QPainterPath lip;
    // The lip reaches down to y = 106 and the top face only to 96, so 10 px of the darker lip show
    // below the face. The rounded corners end 50 px from the left and right image edges;
    // nine-slice margins must be at least that wide, or the curves would be stretched.
    lip.addRoundedRect(QRectF(6, 12, w - 12, h - 18), 44, 44);
    QPainterPath top;
    top.addRoundedRect(QRectF(6, 4, w - 12, h - 20), 44, 44);
    softShadow(p, lip, QColor(0, 0, 0, 80), QPointF(0, 2), 3);
    p.fillPath(lip, darker(base, 0.3));
    QLinearGradient g(0, 4, 0, h - 16);
    g.setColorAt(0, lighter(base, 0.25));
    g.setColorAt(1, darker(base, 0.05));
    p.fillPath(top, g);
    QPainterPath gloss;
    // The gloss is inset 16 px from the face on both sides and ends well above the middle, leaving
    // the lower part in plain colour.
    gloss.addRoundedRect(QRectF(22, 10, w - 44, 30), 15, 15);
    p.fillPath(gloss, QColor(255, 255, 255, 80));
    p.setPen(QPen(withAlpha(darker(base, 0.35), 200), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(top);
    p.end();
    return img;
}

QImage panel() {
    const int s = 256;
    QImage img = newImage(s, s);
    QPainter p(&img);
    setupPainter(p);
    QPainterPath outer;
    // Sits 12 px from the sides and 8 from the top, with 16 px free at the bottom for the shadow.
    // Its corners end 56 px in from the sides, which is the least a nine-slice margin can be here.
    outer.addRoundedRect(QRectF(12, 8, s - 24, s - 24), 44, 44);
    softShadow(p, outer, QColor(40, 20, 60, 110), QPointF(0, 6), 6);
    p.fillPath(outer, palette::sand);
    QPainterPath inner;
    // An inset of 10 px all round leaves the sand colour showing as a frame. The corner radius
    // shrinks along with it so that the frame keeps a similar width round the bends.
    inner.addRoundedRect(QRectF(22, 18, s - 44, s - 44), 36, 36);
    QLinearGradient g(0, 18, 0, s - 26);
    g.setColorAt(0, QColor(0xFF, 0xFB, 0xF2));
    g.setColorAt(1, palette::cream);
    p.fillPath(inner, g);
    p.setPen(QPen(withAlpha(darker(palette::sand, 0.25), 180), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outer);
    p.end();
    return img;
}

// The lessons' pointing hand: a cream glove with a navy outline, the index
// finger pointing up; its fingertip is at (62, 8) of 160 x 200.
QImage hand() {
    QImage img = newImage(160, 200);
    QPainter p(&img);
    setupPainter(p);
    // The parts overlap on purpose and are merged into a single outline, so the navy border runs
    // only round the whole hand and not between its pieces.
    QPainterPath glove = roundedRect(48, 8, 30, 104, 15);              // index finger
    glove = glove.united(roundedRect(40, 80, 96, 92, 30));            // palm
    glove = glove.united(roundedRect(76, 64, 26, 56, 13));            // folded fingers
    glove = glove.united(roundedRect(98, 72, 26, 52, 13));
    // Each folded finger starts lower than the one before, at y = 64, 72 and 84, which gives the
    // knuckles their slope.
    glove = glove.united(roundedRect(118, 84, 22, 46, 11));
    QPainterPath thumb;
    thumb.moveTo(48, 118);
    thumb.cubicTo(26, 104, 8, 110, 14, 124);
    thumb.cubicTo(20, 138, 40, 150, 56, 160);
    thumb.closeSubpath();
    glove = glove.united(grown(thumb, 8)).united(roundedRect(56, 160, 72, 34, 12)).simplified();
    softShadow(p, glove, QColor(0, 0, 0, 110), QPointF(4, 6), 6);
    // A copy enlarged by 6 px goes underneath, so the outline lies wholly outside the glove and
    // takes nothing from the cream area.
    p.fillPath(grown(glove, 6), palette::navy);
    p.fillPath(glove, palette::cream);
    p.fillPath(roundedRect(56, 164, 72, 28, 10), palette::sky);       // the cuff
    p.setPen(QPen(palette::sand, 4, Qt::SolidLine, Qt::RoundCap));
    // Short creases along the folded fingers restore the separation that merging the shapes
    // removed.
    p.drawLine(QPointF(89, 96), QPointF(89, 112));
    p.drawLine(QPointF(111, 102), QPointF(111, 118));
    p.drawLine(QPointF(129, 110), QPointF(129, 124));
    p.fillPath(roundedRect(54, 14, 18, 16, 7), QColor(255, 255, 255, 170));  // the nail
    return img;
}

}  // namespace

// Draws and saves the pictures one after another, then hands over to the makers of the tab, badge
// and store pictures. Paired states such as filled and empty or on and off come from one function
// with a flag, which keeps their image sizes equal.
void makeUi(Output& out, const QString& fontFamily) {
    (void)fontFamily;
    out.savePng(QStringLiteral("UI/coin.png"), coin());
    out.savePng(QStringLiteral("UI/cash.png"), cash());
    out.savePng(QStringLiteral("UI/star_filled.png"), star(true));
    out.savePng(QStringLiteral("UI/star_empty.png"), star(false));
    out.savePng(QStringLiteral("UI/skip_on.png"), skipToken(true));
    out.savePng(QStringLiteral("UI/skip_off.png"), skipToken(false));
    out.savePng(QStringLiteral("UI/toss_heads.png"), tossFace(true));
    out.savePng(QStringLiteral("UI/toss_tails.png"), tossFace(false));
    out.savePng(QStringLiteral("UI/wheel.png"), wheel());
    out.savePng(QStringLiteral("UI/wheel_pointer.png"), pointer());
    out.savePng(QStringLiteral("UI/button_green.png"), button(palette::leaf));
    out.savePng(QStringLiteral("UI/button_orange.png"), button(palette::coral));
    out.savePng(QStringLiteral("UI/button_blue.png"), button(palette::sky));
    out.savePng(QStringLiteral("UI/button_grey.png"), button(QColor(0x9A, 0xA4, 0xB4)));
    out.savePng(QStringLiteral("UI/panel.png"), panel());
    out.savePng(QStringLiteral("UI/hand.png"), hand());
    makeTabPictures(out);
    makeAlertBadges(out);
    makeStorePictures(out);
}

}  // namespace assetgen
