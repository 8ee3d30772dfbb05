// The 28 catalogue beads: each has its own colour and marking so a player
// can tell any two apart at a glance, and all share one lighting model.
#include "draw.h"

#include <QRadialGradient>

#include <cmath>

namespace assetgen {
namespace {

// Paints the beads as 128 pixel pictures and saves them under the numbers 1 to 28. makeBeads asks
// beadPicture for each number, which picks a row of the look table and passes it to drawBead.
// drawBead lays down shadows, a glossy body, the marking, the glass highlights and an outline, in
// that order from back to front. paintMark draws the marking and relies on drawBead having clipped
// the painter to the body, as several markings run past its edge. Nothing is kept between beads,
// so any one can be drawn alone.
enum class Mark {
    Ring,
    Star,
    Dots,
    Stripes,
    Pinwheel,
    Plus,
    Heart,
    Gem,
    Moon,
    WoodGrain,
    Pearl,
    Flower,
    Target,
    Diamond,
    Smile,
    Checker,
    Spiral,
};

struct BeadLook {
    QColor colour;
    Mark mark;
    // Gem and Pearl don't read this; they build their marking from the body colour or from fixed
    // tints.
    QColor markColour;
};

const QColor kWhite{255, 255, 255};

const QColor kRed{0xE8, 0x44, 0x3A};
const QColor kBlue{0x2F, 0x8F, 0xE0};
const QColor kGreen{0x43, 0xB0, 0x4F};
const QColor kYellow{0xF5, 0xB8, 0x2D};
const QColor kPurple{0x8E, 0x5B, 0xD0};
const QColor kOrange{0xFF, 0x8A, 0x2A};
const QColor kPink{0xF0, 0x62, 0x92};
const QColor kTeal{0x1F, 0xB5, 0xA8};
const QColor kNavy{0x34, 0x46, 0x8F};
const QColor kBrown{0xA8, 0x6B, 0x3C};
const QColor kPearl{0xF2, 0xEE, 0xE6};
const QColor kOnyx{0x38, 0x38, 0x44};
const QColor kLime{0xB5, 0xD3, 0x34};
const QColor kCrimson{0xB0, 0x24, 0x3F};
const QColor kSilver{0xA4, 0xAE, 0xBA};

// The row order is the numbering of the files: row 0 becomes bead1.png, so a row added in the
// middle renames all later beads. Body colours and markings repeat, but no pair of the two does.
// The count 28 is also used by beadPicture and makeBeads.
const BeadLook kBeads[28] = {
    {kRed, Mark::Ring, kWhite},
    {kBlue, Mark::Star, kWhite},
    {kGreen, Mark::Dots, kWhite},
    {kYellow, Mark::Stripes, kWhite},
    {kPurple, Mark::Pinwheel, kWhite},
    {kOrange, Mark::Plus, kWhite},
    {kPink, Mark::Heart, kWhite},
    {kTeal, Mark::Gem, kWhite},
    {kNavy, Mark::Moon, QColor(0xFF, 0xE0, 0x8A)},
    {kBrown, Mark::WoodGrain, QColor(0x5C, 0x36, 0x18)},
    {kPearl, Mark::Pearl, kWhite},
    {kOnyx, Mark::Star, QColor(0xF5, 0xC2, 0x42)},
    {kLime, Mark::Flower, kWhite},
    {kCrimson, Mark::Gem, kWhite},
    {kSilver, Mark::Target, QColor(0x3B, 0x4A, 0x6B)},
    {kBlue, Mark::Dots, QColor(0xFF, 0xE0, 0x8A)},
    {kRed, Mark::Stripes, kWhite},
    {kGreen, Mark::Diamond, kWhite},
    {kYellow, Mark::Smile, QColor(0x5A, 0x32, 0x10)},
    {kPurple, Mark::Star, QColor(0xFF, 0xE0, 0x8A)},
    {kOrange, Mark::Ring, QColor(0xFF, 0xF1, 0xC2)},
    {kPink, Mark::Dots, kWhite},
    {kTeal, Mark::Pinwheel, kWhite},
    {kNavy, Mark::Flower, QColor(0x9E, 0xDB, 0xFF)},
    {kOnyx, Mark::Checker, QColor(0xE8, 0xE8, 0xF0)},
    {kPearl, Mark::Heart, kRed},
    {kLime, Mark::Spiral, QColor(0x2E, 0x6B, 0x1A)},
    {kCrimson, Mark::Moon, QColor(0xFF, 0xE0, 0x8A)},
};

// Measures are fractions of r, so a marking scales with the bead. Each case must leave the pen
// switched off, because the shapes that follow are filled without an outline.
void paintMark(QPainter& p, const BeadLook& look, QPointF c, double r, int index) {
    const QColor m = withAlpha(look.markColour, 235);
    p.setPen(Qt::NoPen);
    switch (look.mark) {
        case Mark::Ring: {
            QPainterPath ring;
            ring.addEllipse(c, 0.58 * r, 0.58 * r);
            // The default odd-even fill turns the inner circle into a hole: with r at 52 the band
            // runs from 20.8 to 30.16.
            ring.addEllipse(c, 0.40 * r, 0.40 * r);
            p.fillPath(ring, m);
            p.setBrush(withAlpha(look.markColour, 200));
            p.drawEllipse(c, 0.14 * r, 0.14 * r);
            break;
        }
        case Mark::Star:
            p.fillPath(starPath(c, 0.62 * r, 0.27 * r), m);
            break;
        case Mark::Dots:
            p.setBrush(m);
            p.drawEllipse(c, 0.15 * r, 0.15 * r);
            for (int i = 0; i < 6; ++i) {
                const double a = (i * 60.0 + 30.0) * M_PI / 180.0;
                p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * 0.52 * r, 0.13 * r, 0.13 * r);
            }
            break;
        case Mark::Stripes: {
            p.save();
            p.translate(c);
            p.rotate(-35);
            for (int i = -2; i <= 2; ++i)
                p.fillRect(QRectF(-r, (i * 0.42 - 0.08) * r, 2 * r, 0.17 * r), withAlpha(m, 200));
            p.restore();
            break;
        }
        case Mark::Pinwheel: {
            for (int i = 0; i < 6; ++i) {
                QPainterPath blade;
                const double a0 = i * 60.0;
                blade.moveTo(c);
                const double rad = a0 * M_PI / 180.0;
                const double rad2 = (a0 + 40.0) * M_PI / 180.0;
                blade.quadTo(c + QPointF(std::cos(rad), std::sin(rad)) * 0.9 * r,
                             c + QPointF(std::cos(rad2), std::sin(rad2)) * 0.95 * r);
                blade.quadTo(c + QPointF(std::cos(rad2), std::sin(rad2)) * 0.4 * r, c);
                p.fillPath(blade, withAlpha(m, 170));
            }
            p.setBrush(m);
            p.drawEllipse(c, 0.13 * r, 0.13 * r);
            break;
        }
        case Mark::Plus: {
            QPainterPath plus;
            plus.addRoundedRect(QRectF(c.x() - 0.17 * r, c.y() - 0.58 * r, 0.34 * r, 1.16 * r), 0.12 * r,
                                0.12 * r);
            plus.addRoundedRect(QRectF(c.x() - 0.58 * r, c.y() - 0.17 * r, 1.16 * r, 0.34 * r), 0.12 * r,
                                0.12 * r);
            // simplified() merges the two bars; as separate parts, the odd-even fill would leave a
            // hole where they cross.
            p.fillPath(plus.simplified(), m);
            break;
        }
        case Mark::Heart:
            p.fillPath(heartPath(c + QPointF(0, 0.05 * r), 1.25 * r), m);
            break;
        case Mark::Gem: {
            // Facets: alternate light and dark wedges of the hexagon.
            for (int i = 0; i < 6; ++i) {
                const double a0 = (i * 60.0 - 90.0) * M_PI / 180.0;
                const double a1 = ((i + 1) * 60.0 - 90.0) * M_PI / 180.0;
                QPainterPath tri;
                tri.moveTo(c);
                // The wedges reach 1.1 r, past the hexagonal body at 1.04 r, so they fill it to
                // the edge once clipped. Both start at -90 degrees, which keeps the wedge edges on
                // the body's corners.
                tri.lineTo(c + QPointF(std::cos(a0), std::sin(a0)) * 1.1 * r);
                tri.lineTo(c + QPointF(std::cos(a1), std::sin(a1)) * 1.1 * r);
                tri.closeSubpath();
                p.fillPath(tri, i % 2 == 0 ? QColor(255, 255, 255, 55) : QColor(0, 0, 0, 40));
            }
            p.fillPath(polygonPath(c, 0.42 * r, 6, -90), withAlpha(lighter(look.colour, 0.3), 230));
            p.fillPath(polygonPath(c + QPointF(-0.08 * r, -0.1 * r), 0.18 * r, 6, -90),
                       QColor(255, 255, 255, 140));
            break;
        }
        case Mark::Moon: {
            QPainterPath moon;
            moon.addEllipse(c + QPointF(-0.08 * r, 0), 0.5 * r, 0.5 * r);
            QPainterPath bite;
            bite.addEllipse(c + QPointF(0.14 * r, -0.12 * r), 0.42 * r, 0.42 * r);
            // The bite's centre is about 0.25 r from the moon's, so it breaks through at the upper
            // right and leaves 0.33 r, about 17 pixels, at the thickest point.
            p.fillPath(moon.subtracted(bite), m);
            p.fillPath(starPath(c + QPointF(0.42 * r, 0.3 * r), 0.16 * r, 0.07 * r), m);
            p.fillPath(starPath(c + QPointF(0.22 * r, -0.52 * r), 0.1 * r, 0.045 * r), m);
            break;
        }
        case Mark::WoodGrain: {
            p.setBrush(Qt::NoBrush);
            for (int i = 1; i <= 5; ++i) {
                QPen pen(withAlpha(look.markColour, 120), 0.05 * r);
                p.setPen(pen);
                const double rr = i * 0.19 * r;
                // The rings share an off-centre middle, and the outer ones reach beyond the bead:
                // the last extends 1.09 r sideways from that middle. The clip cuts them off at the
                // rim.
                p.drawEllipse(c + QPointF(0.25 * r, 0.2 * r), rr * 1.15, rr);
            }
            p.setPen(Qt::NoPen);
            break;
        }
        case Mark::Pearl: {
            QRadialGradient g(c + QPointF(0.2 * r, 0.25 * r), r);
            g.setColorAt(0.0, QColor(255, 210, 230, 120));
            g.setColorAt(0.5, QColor(200, 225, 255, 90));
            g.setColorAt(1.0, QColor(255, 240, 200, 40));
            p.fillRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), g);
            QPen pen(QColor(200, 170, 120, 150), 0.07 * r);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 0.55 * r, 0.55 * r);
            p.setPen(Qt::NoPen);
            break;
        }
        case Mark::Flower: {
            for (int i = 0; i < 6; ++i) {
                p.save();
                p.translate(c);
                p.rotate(i * 60.0);
                p.setBrush(m);
                p.drawEllipse(QRectF(-0.16 * r, -0.66 * r, 0.32 * r, 0.5 * r));
                p.restore();
            }
            p.setBrush(QColor(0xFF, 0xC8, 0x3A));
            p.drawEllipse(c, 0.2 * r, 0.2 * r);
            break;
        }
        case Mark::Target:
            for (int i = 0; i < 3; ++i) {
                p.setBrush(i % 2 == 0 ? withAlpha(m, 210) : withAlpha(lighter(look.colour, 0.5), 230));
                // Radii are 0.66, 0.44 and 0.22 r. The largest must come first, since each later
                // disc covers the middle of the one before.
                const double rr = (0.66 - i * 0.22) * r;
                p.drawEllipse(c, rr, rr);
            }
            break;
        case Mark::Diamond:
            p.fillPath(polygonPath(c, 0.6 * r, 4, -90), m);
            p.fillPath(polygonPath(c, 0.3 * r, 4, -90), withAlpha(look.colour, 220));
            break;
        case Mark::Smile: {
            p.setBrush(m);
            p.drawEllipse(c + QPointF(-0.24 * r, -0.18 * r), 0.1 * r, 0.15 * r);
            p.drawEllipse(c + QPointF(0.24 * r, -0.18 * r), 0.1 * r, 0.15 * r);
            QPen pen(m, 0.1 * r, Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Qt counts arcs in sixteenths of a degree, anticlockwise from 3 o'clock. From 200
            // through 270 to 340 degrees the arc passes the bottom, which gives a smile.
            p.drawArc(QRectF(c.x() - 0.4 * r, c.y() - 0.3 * r, 0.8 * r, 0.7 * r), 200 * 16, 140 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 120, 120, 110));
            p.drawEllipse(c + QPointF(-0.48 * r, 0.15 * r), 0.12 * r, 0.08 * r);
            p.drawEllipse(c + QPointF(0.48 * r, 0.15 * r), 0.12 * r, 0.08 * r);
            break;
        }
        case Mark::Checker: {
            const double cell = 0.36 * r;
            // Six cells of 0.36 r span 2.16 r, more than the diameter, so the grid reaches the
            // whole bead. The & 1 test also works for negative sums: -5 gives 1, where % 2 would
            // give -1.
            for (int y = -3; y < 3; ++y)
                for (int x = -3; x < 3; ++x)
                    if (((x + y) & 1) == 0)
                        p.fillRect(QRectF(c.x() + x * cell, c.y() + y * cell, cell, cell), withAlpha(m, 150));
            break;
        }
        case Mark::Spiral: {
            QPainterPath spiral;
            for (int i = 0; i <= 200; ++i) {
                const double t = i / 200.0;
                // 4.2 pi is 2.1 turns, while the radius grows from 0.06 to 0.66 r. Turns lie about
                // 0.29 r apart and the line is 0.13 r thick, so they don't run together.
                const double a = t * 4.2 * M_PI;
                const QPointF pt = c + QPointF(std::cos(a), std::sin(a)) * (0.06 + 0.6 * t) * r;
                if (i == 0)
                    spiral.moveTo(pt);
                else
                    spiral.lineTo(pt);
            }
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(m, 0.13 * r, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(spiral);
            p.setPen(Qt::NoPen);
            break;
        }
    }
    (void)index;
}

QImage drawBead(const BeadLook& look, int index) {
    const int size = 128;
    QImage img = newImage(size, size);
    QPainter p(&img);
    setupPainter(p);
    // The centre is above the middle of the picture: a round body ends at y = 112, leaving 16
    // pixels for the ground shadow.
    const QPointF c(64, 60);
    const double r = 52;
    QPainterPath body;
    if (look.mark == Mark::Gem)
        body = polygonPath(c, r * 1.04, 6, -90);
    else
        body.addEllipse(c, r, r);

    QPainterPath shadow;
    shadow.addEllipse(QPointF(64, 112), 44, 9);
    softShadow(p, shadow, QColor(0, 0, 0, 90), QPointF(0, 0), 6);
    softShadow(p, body, QColor(0, 0, 0, 70), QPointF(0, 4), 4);

    glossyFill(p, body, look.colour);
    p.save();
    // The clip holds for the marking and the glass only. The matching restore lifts it before the
    // outline, which would otherwise lose the outer half of its 2 pixel pen.
    p.setClipPath(body);
    paintMark(p, look, c, r, index);
    // Glass: top highlight and a soft inner shadow at the rim.
    QRadialGradient rim(c, r);
    // Clear up to 40.56 pixels from the centre, then darker up to 52. Past the radius the last
    // colour goes on, which shades the corners of the gem at 54.08.
    rim.setColorAt(0.78, QColor(0, 0, 0, 0));
    rim.setColorAt(1.0, QColor(0, 0, 0, 70));
    p.fillRect(img.rect(), rim);
    QPainterPath spec;
    spec.addEllipse(QRectF(c.x() - 0.62 * r, c.y() - 0.86 * r, 0.95 * r, 0.55 * r));
    QLinearGradient sg(0, c.y() - 0.86 * r, 0, c.y() - 0.3 * r);
    sg.setColorAt(0.0, QColor(255, 255, 255, 200));
    sg.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillPath(spec, sg);
    p.setBrush(QColor(255, 255, 255, 230));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c + QPointF(-0.42 * r, -0.5 * r), 0.09 * r, 0.07 * r);
    p.restore();
    p.setPen(QPen(darker(look.colour, 0.5), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.end();
    return img;
}

}  // namespace

QImage beadPicture(int number) {
    // Numbers start at 1 and wrap after 28: 29 gives row 0, the same as 1. The number must be at
    // least 1, because 0 would give index -1.
    return drawBead(kBeads[(number - 1) % 28], number - 1);
}

void makeBeads(Output& out) {
    // The ads load these pictures by the same path and number, so names and range must stay in
    // step with them.
    for (int i = 1; i <= 28; ++i)
        out.savePng(QStringLiteral("Beads/bead%1.png").arg(i), beadPicture(i));
}

}  // namespace assetgen
