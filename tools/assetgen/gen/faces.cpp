// Thirteen friendly avatar faces and the computer's robot face, each on a
// round badge of its own colour.
#include "draw.h"

#include <QRadialGradient>

#include <cmath>

namespace assetgen {
namespace {

// Selects the branches in hairBack() and hairFront(). Some styles share a branch and differ only
// by a test inside it, so a new style needs a case in hairFront() and, if hair shows behind the
// head, one in hairBack().
enum class Hair {
    Tufts,
    LongBangs,
    Spiky,
    Ponytail,
    Curly,
    SidePart,
    Puffs,
    Cap,
    LongStraight,
    RedCurls,
    TopBun,
    Receding,
    Mohawk
};

// Describes one avatar. The table below fills it by position, so moving or inserting a field
// shifts the meaning of its rows; new optional flags belong at the end, where the defaults cover
// rows that stop early.
struct FaceLook {
    QColor badge;
    QColor skin;
    QColor hair;
    Hair style;
    QColor shirt;
    bool glasses = false;
    bool beard = false;
    bool moustache = false;
    bool freckles = false;
    bool earrings = false;
    bool lashes = false;
};

const QColor kSkinLight{0xFC, 0xD9, 0xB8}, kSkinWarm{0xF1, 0xC2, 0x94}, kSkinTan{0xD8, 0x9B, 0x6A},
    kSkinBrown{0xA8, 0x6B, 0x45}, kSkinDeep{0x7E, 0x4E, 0x32};
const QColor kBlack{0x2A, 0x22, 0x24}, kBrownHair{0x6B, 0x3E, 0x22}, kBlonde{0xF2, 0xC1, 0x5B},
    kGinger{0xD8, 0x66, 0x2A}, kGrey{0xC9, 0xCB, 0xD1}, kDarkBrown{0x3E, 0x26, 0x18};

// Row i becomes the file numbered i + 1, so reordering rows changes which face a file shows. The
// trailing flags follow the field order: the twelfth row ends in true, false, true, which means
// glasses, no beard and a moustache. The size must agree with the loop in makeFaces().
const FaceLook kFaces[13] = {
    // f1, neutral
    {palette::teal, kSkinWarm, kGinger, Hair::Tufts, palette::honey},
    // f2 .. f13
    {QColor(0xF4, 0x8F, 0xB1), kSkinLight, kBrownHair, Hair::LongBangs, palette::plum, false, false, false,
     false, true, true},
    {palette::sky, kSkinLight, kBlack, Hair::Spiky, palette::coral},
    {QColor(0xA7, 0x86, 0xE0), kSkinWarm, kBlonde, Hair::Ponytail, palette::berry, false, false, false, false,
     false, true},
    {palette::coral, kSkinBrown, kBlack, Hair::Curly, palette::teal, false, true},
    {palette::leaf, kSkinLight, kGinger, Hair::SidePart, palette::navy, true},
    {palette::honey, kSkinDeep, kBlack, Hair::Puffs, palette::coral, false, false, false, false, true, true},
    {QColor(0x7F, 0xD1, 0xF5), kSkinTan, kDarkBrown, Hair::Cap, palette::leaf},
    {palette::teal, kSkinTan, kBlack, Hair::LongStraight, palette::honey, true, false, false, false, false,
     true},
    {QColor(0xFF, 0xA8, 0x8A), kSkinLight, kGinger, Hair::RedCurls, palette::sky, false, false, false, true,
     false, true},
    {QColor(0x9C, 0xD8, 0x6E), kSkinBrown, kDarkBrown, Hair::TopBun, palette::plum, false, false, false,
     false, true, true},
    {QColor(0x9E, 0x7B, 0xC9), kSkinWarm, kGrey, Hair::Receding, palette::gold, true, false, true},
    {palette::honey, kSkinDeep, kBlack, Hair::Mohawk, palette::sky},
};

// Centre and radii of the face oval in a 256-pixel picture. It spans x 64 to 192 and y 48 to 192,
// and its centre lies 8 pixels above that of the badge to leave room for the shoulders. Features
// and hair are placed relative to these values, but the robot uses its own coordinates.
constexpr double kCx = 128, kCy = 120, kRx = 64, kRy = 72;

QPainterPath ellipse(QPointF c, double rx, double ry) {
    QPainterPath p;
    p.addEllipse(c, rx, ry);
    return p;
}

// Paints the round background and hands its circle back through clip, so the caller can confine
// the figure to it. The radius of 124 leaves 4 pixels free on each side, which the outer half of
// the white ring needs.
void badge(QPainter& p, const QColor& colour, QPainterPath& clip) {
    clip = ellipse(QPointF(128, 128), 124, 124);
    QRadialGradient g(QPointF(100, 80), 190);
    g.setColorAt(0.0, lighter(colour, 0.35));
    g.setColorAt(1.0, darker(colour, 0.2));
    p.fillPath(clip, g);
    // Soft rays behind the head.
    p.save();
    p.setClipPath(clip);
    // Twelve wedges, each 14 degrees wide and starting every 30 degrees, leave gaps of 16 degrees.
    // Their length of 200 runs past the circle on purpose, and the clip trims them to its curve.
    for (int i = 0; i < 12; ++i) {
        QPainterPath ray;
        const double a0 = (i * 30.0) * M_PI / 180.0, a1 = (i * 30.0 + 14.0) * M_PI / 180.0;
        ray.moveTo(128, 128);
        ray.lineTo(128 + 200 * std::cos(a0), 128 + 200 * std::sin(a0));
        ray.lineTo(128 + 200 * std::cos(a1), 128 + 200 * std::sin(a1));
        ray.closeSubpath();
        p.fillPath(ray, QColor(255, 255, 255, 22));
    }
    p.restore();
}

// Paints the hair that shows behind the head. It must run before head(), whose neck, shirt and
// face cover the inner parts of these shapes. Styles without a case have nothing back there.
void hairBack(QPainter& p, const FaceLook& f) {
    const QColor c = f.hair;
    switch (f.style) {
        case Hair::LongBangs:
        case Hair::LongStraight: {
            QPainterPath back;
            // The block covers x 52 to 204 and y 38 to 232, so it shows beside the face and ends
            // behind the shirt, which starts at y 198.
            back.addRoundedRect(QRectF(kCx - kRx - 12, kCy - kRy - 10, 2 * kRx + 24, 2 * kRy + 50), 60, 60);
            p.fillPath(back, darker(c, 0.12));
            break;
        }
        case Hair::Ponytail: {
            QPainterPath tail;
            // The tail leaves the head at its upper right, swings out and down to (206, 190) and
            // returns underneath. The hair ties that seem to hold it are painted later, in
            // hairFront().
            tail.moveTo(kCx + 40, kCy - 60);
            tail.cubicTo(kCx + 120, kCy - 70, kCx + 110, kCy + 40, kCx + 78, kCy + 70);
            tail.cubicTo(kCx + 90, kCy + 10, kCx + 70, kCy - 30, kCx + 40, kCy - 30);
            tail.closeSubpath();
            p.fillPath(tail, darker(c, 0.1));
            break;
        }
        case Hair::Puffs:
            p.setBrush(c);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(kCx - 62, kCy - 62), 32, 32);
            p.drawEllipse(QPointF(kCx + 62, kCy - 62), 32, 32);
            break;
        case Hair::RedCurls:
        case Hair::Curly: {
            p.setBrush(darker(c, 0.08));
            p.setPen(Qt::NoPen);
            const int n = f.style == Hair::RedCurls ? 16 : 12;
            const double spread = f.style == Hair::RedCurls ? 1.15 : 0.8;
            for (int i = 0; i < n; ++i) {
                // Spaces the curls evenly on an arc centred on the top of the head. With spread
                // 0.8 the arc is 324 degrees, and the 12 curls run from 121.5 degrees over the top
                // to 58.5, leaving the chin open. With 1.15 it is 387 degrees, so the 16 curls
                // close into a full ring whose ends overlap under the chin.
                const double a = M_PI + (i + 0.5) * (M_PI * (1.0 + spread)) / n - M_PI * spread / 2;
                p.drawEllipse(QPointF(kCx + std::cos(a) * (kRx + 6), kCy - 8 + std::sin(a) * (kRy + 2)), 22,
                              22);
            }
            break;
        }
        case Hair::TopBun:
            p.setBrush(c);
            p.setPen(Qt::NoPen);
            // The bun spans y 6 to 58 while the face begins at y 48, so its base is hidden and it
            // seems to sit behind the crown.
            p.drawEllipse(QPointF(kCx, kCy - kRy - 16), 28, 26);
            break;
        default:
            break;
    }
}

// Paints from back to front: neck, shirt, neckline, ears, earrings and finally the face. The order
// makes each part hide the joint of the one before it.
void head(QPainter& p, const FaceLook& f) {
    // Neck and shirt.
    QPainterPath shirt;
    // The shirt reaches y 318, well past the picture's bottom edge at 256, so only its rounded
    // shoulders are seen. Its gradient ends at 256 instead, which lets the darkest shade appear
    // within the picture.
    shirt.addRoundedRect(QRectF(kCx - 86, kCy + 78, 172, 120), 60, 60);
    QLinearGradient sg(0, kCy + 78, 0, 256);
    sg.setColorAt(0, lighter(f.shirt, 0.15));
    sg.setColorAt(1, darker(f.shirt, 0.2));
    p.fillRect(QRectF(kCx - 18, kCy + 50, 36, 40), darker(f.skin, 0.12));
    p.fillPath(shirt, sg);
    QPainterPath collar;
    // The neckline is a curved patch in the same shade as the neck, laid over the shirt. Both
    // colours must stay equal or a seam shows at the throat.
    collar.moveTo(kCx - 24, kCy + 79);
    collar.quadTo(kCx, kCy + 104, kCx + 24, kCy + 79);
    collar.closeSubpath();
    p.fillPath(collar, darker(f.skin, 0.12));
    // Ears.
    p.setPen(Qt::NoPen);
    p.setBrush(darker(f.skin, 0.06));
    // The ears are centred 2 pixels inside the face's sides, so the face painted afterwards covers
    // their inner halves.
    p.drawEllipse(QPointF(kCx - kRx + 2, kCy + 6), 13, 17);
    p.drawEllipse(QPointF(kCx + kRx - 2, kCy + 6), 13, 17);
    if (f.earrings) {
        p.setBrush(palette::honey);
        p.drawEllipse(QPointF(kCx - kRx + 2, kCy + 26), 5, 5);
        p.drawEllipse(QPointF(kCx + kRx - 2, kCy + 26), 5, 5);
    }
    const QPainterPath face = ellipse(QPointF(kCx, kCy), kRx, kRy);
    QRadialGradient g(QPointF(kCx - 20, kCy - 25), kRy * 1.5);
    g.setColorAt(0.0, lighter(f.skin, 0.25));
    g.setColorAt(0.7, f.skin);
    g.setColorAt(1.0, darker(f.skin, 0.12));
    p.fillPath(face, g);
}

// Paints the face details over the finished head. Later details cover earlier ones: the mouth lies
// on the beard, the moustache on the mouth, and the glasses on the eyes. The pen and brush are
// shared painter state, so they are set again before shapes that must have no outline.
void features(QPainter& p, const FaceLook& f) {
    p.setPen(Qt::NoPen);
    const QColor eye(0x2B, 0x1D, 0x1A);
    // Handles the left side with s = -1 and the right with s = 1, which puts the eyes at x 103 and
    // 153.
    for (int s : {-1, 1}) {
        const QPointF e(kCx + s * 25, kCy + 8);
        p.setBrush(eye);
        p.drawEllipse(e, 8.5, 11);
        p.setBrush(Qt::white);
        // These offsets are not multiplied by s, so both eyes catch the light on the same side.
        // The lashes do use s, because they must point outwards on each side.
        p.drawEllipse(e + QPointF(-2.5, -4), 3.2, 3.2);
        p.drawEllipse(e + QPointF(3, 3), 1.5, 1.5);
        if (f.lashes) {
            p.setPen(QPen(eye, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(e + QPointF(s * 7, -8), e + QPointF(s * 12, -12));
            p.setPen(Qt::NoPen);
        }
        // Brows.
        p.setPen(QPen(darker(f.hair, 0.35), 5, Qt::SolidLine, Qt::RoundCap));
        // QPainter measures arc angles in sixteenths of a degree, counter-clockwise from three
        // o'clock. From 40 degrees over a span of 100, the brow is the upper arch of its box.
        p.drawArc(QRectF(e.x() - 12, e.y() - 26, 24, 14), 40 * 16, 100 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 110, 110, 80));
        p.drawEllipse(QPointF(kCx + s * 42, kCy + 32), 12, 8);
    }
    if (f.freckles) {
        p.setBrush(QColor(0xB0, 0x6A, 0x3A, 150));
        for (int s : {-1, 1})
            for (int i = 0; i < 3; ++i)
                p.drawEllipse(QPointF(kCx + s * (34 + i * 6), kCy + 26 + (i % 2) * 5), 2, 2);
    }
    // Nose.
    p.setPen(QPen(darker(f.skin, 0.25), 3.5, Qt::SolidLine, Qt::RoundCap));
    // The arc runs from 200 to 340 degrees, the lower part of the box, so the nose is a small
    // upturned curve.
    p.drawArc(QRectF(kCx - 6, kCy + 16, 12, 12), 200 * 16, 140 * 16);
    if (f.beard) {
        // Cuts a wider oval, set 20 pixels higher, out of the face oval. What remains is a
        // crescent that starts at the sides a little below y 120 and thickens to 26 pixels at the
        // chin, from y 166 to 192. The face's own outline forms its outer edge, so it follows the
        // jaw.
        QPainterPath beard = ellipse(QPointF(kCx, kCy), kRx, kRy)
                                 .subtracted(ellipse(QPointF(kCx, kCy - 20), kRx + 4, kRy - 6));
        p.fillPath(beard, f.hair);
    }
    // Open smile.
    QPainterPath mouth;
    mouth.moveTo(kCx - 20, kCy + 38);
    // Both curves join the same two corners. The upper one sags to y 161 and the lower one to y
    // 173, which leaves an opening 12 pixels high at the middle.
    mouth.quadTo(kCx, kCy + 44, kCx + 20, kCy + 38);
    mouth.quadTo(kCx, kCy + 68, kCx - 20, kCy + 38);
    p.setPen(Qt::NoPen);
    p.fillPath(mouth, QColor(0x8C, 0x2B, 0x2B));
    p.save();
    // Setting this clip replaces the badge's clip, so the tongue and the straight band of teeth
    // show only inside the mouth. The surrounding save and restore bring the badge's clip back for
    // what follows.
    p.setClipPath(mouth);
    p.setBrush(QColor(0xF2, 0x7A, 0x7A));
    p.drawEllipse(QPointF(kCx, kCy + 58), 12, 7);
    p.fillRect(QRectF(kCx - 20, kCy + 36, 40, 6), Qt::white);
    p.restore();
    if (f.moustache) {
        QPainterPath m;
        // Goes out to the left tip, back along the lower edge, and then mirrors that path on the
        // right to end where it began.
        m.moveTo(kCx, kCy + 32);
        m.cubicTo(kCx - 14, kCy + 24, kCx - 30, kCy + 30, kCx - 32, kCy + 40);
        m.cubicTo(kCx - 18, kCy + 36, kCx - 8, kCy + 40, kCx, kCy + 36);
        m.cubicTo(kCx + 8, kCy + 40, kCx + 18, kCy + 36, kCx + 32, kCy + 40);
        m.cubicTo(kCx + 30, kCy + 30, kCx + 14, kCy + 24, kCx, kCy + 32);
        p.fillPath(m, darker(f.hair, 0.1));
    }
    if (f.glasses) {
        p.setBrush(QColor(255, 255, 255, 50));
        p.setPen(QPen(palette::navy, 4.5));
        p.drawRoundedRect(QRectF(kCx - 45, kCy - 6, 38, 30), 11, 11);
        p.drawRoundedRect(QRectF(kCx + 7, kCy - 6, 38, 30), 11, 11);
        p.drawLine(QPointF(kCx - 7, kCy + 4), QPointF(kCx + 7, kCy + 4));
        p.setPen(Qt::NoPen);
    }
}

// Paints the hair over the forehead, so it runs after head() and features(). Most styles begin
// with a cap slightly larger than the face, cut off at a hairline, and add locks, curls or
// accessories to it.
void hairFront(QPainter& p, const FaceLook& f) {
    const QColor c = f.hair;
    const QPainterPath top = ellipse(QPointF(kCx, kCy - 6), kRx + 5, kRy + 4);
    // Keeps the part of the cap above image row y and drops the rest. For kCy - 30 that is rows 38
    // to 90, which leaves the brows, whose boxes start at y 102, uncovered. Winding fill matters
    // because with the odd-even rule, places where an added ellipse overlaps the cap would become
    // holes.
    auto cutBelow = [&](double y) {
        QPainterPath keep;
        keep.addRect(QRectF(0, 0, 256, y));
        QPainterPath cut = top.intersected(keep);
        cut.setFillRule(Qt::WindingFill);  // added curls and locks overlap the cap
        return cut;
    };
    switch (f.style) {
        case Hair::Tufts: {
            QPainterPath h = cutBelow(kCy - 30);
            // Five overlapping tufts step across the forehead 22 pixels apart. Their centres
            // alternate between y 86 and 92, which breaks the straight cut into an uneven
            // hairline.
            for (int i = 0; i < 5; ++i)
                h.addEllipse(QPointF(kCx - 44 + i * 22, kCy - 34 + (i % 2) * 6), 15, 13);
            p.fillPath(h.simplified(), c);
            break;
        }
        case Hair::LongBangs:
        case Hair::LongStraight: {
            QPainterPath h = cutBelow(kCy - 26);
            if (f.style == Hair::LongBangs) {
                QPainterPath fringe;
                fringe.moveTo(kCx - kRx, kCy - 10);
                fringe.quadTo(kCx - 30, kCy - 34, kCx + 10, kCy - 26);
                fringe.quadTo(kCx + 46, kCy - 20, kCx + kRx, kCy - 2);
                fringe.lineTo(kCx + kRx, kCy - 60);
                fringe.lineTo(kCx - kRx, kCy - 60);
                fringe.closeSubpath();
                // Intersecting the fringe with the cap keeps its square outer corners from
                // sticking out beyond the round head.
                h = h.united(top.intersected(fringe));
                h.setFillRule(Qt::WindingFill);
            } else {
                // Centre parting with locks framing the face.
                h.addEllipse(QPointF(kCx - kRx + 8, kCy + 10), 14, 56);
                h.addEllipse(QPointF(kCx + kRx - 8, kCy + 10), 14, 56);
            }
            p.fillPath(h.simplified(), c);
            break;
        }
        case Hair::Spiky: {
            QPainterPath h = cutBelow(kCy - 34);
            QPainterPath spikes;
            spikes.moveTo(kCx - kRx - 4, kCy - 30);
            // Seven spikes stand a sixth of the face width apart, about 21.3 pixels. Each goes up
            // to a tip and back to a root at y 86, the row where the cap is cut. Tips alternate
            // between y 40 and 34 and sit 10 pixels left of their roots, so the hair leans to one
            // side.
            for (int i = 0; i <= 6; ++i) {
                const double x = kCx - kRx + i * (2 * kRx / 6.0);
                spikes.lineTo(x - 10, kCy - kRy - 8 - (i % 2) * 6);
                spikes.lineTo(x, kCy - 34);
            }
            spikes.lineTo(kCx + kRx + 4, kCy - 30);
            spikes.closeSubpath();
            p.fillPath(h.united(spikes).simplified(), c);
            break;
        }
        // These three styles share one side-swept fringe. The ponytail then gets its hair ties and
        // the cap its hat, while the side parting is finished as it is.
        case Hair::Ponytail:
        case Hair::SidePart:
        case Hair::Cap: {
            QPainterPath h = cutBelow(kCy - 28);
            QPainterPath swoop;
            swoop.moveTo(kCx - kRx - 2, kCy - 6);
            swoop.cubicTo(kCx - 50, kCy - 50, kCx + 10, kCy - 44, kCx + 20, kCy - 30);
            swoop.lineTo(kCx + kRx, kCy - 60);
            swoop.lineTo(kCx - kRx, kCy - 60);
            swoop.closeSubpath();
            h = h.united(top.intersected(swoop));
            p.fillPath(h.simplified(), c);
            if (f.style == Hair::Ponytail) {
                p.setBrush(palette::berry);
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPointF(kCx + 52, kCy - 58), 12, 9);
                p.drawEllipse(QPointF(kCx + 70, kCy - 60), 12, 9);
                p.setBrush(darker(palette::berry, 0.2));
                p.drawEllipse(QPointF(kCx + 61, kCy - 59), 6, 6);
            }
            if (f.style == Hair::Cap) {
                // The hat goes over the hair already painted, so strands still show beneath it.
                // The crown is a dome from y 30 cut flat at y 84, and the brim, from y 76 to 90,
                // covers that cut.
                QPainterPath crown = ellipse(QPointF(kCx, kCy - 22), kRx + 6, kRy - 4);
                QPainterPath keep;
                keep.addRect(QRectF(0, 0, 256, kCy - 36));
                crown = crown.intersected(keep);
                QLinearGradient g(0, kCy - 100, 0, kCy - 36);
                g.setColorAt(0, lighter(palette::berry, 0.2));
                g.setColorAt(1, darker(palette::berry, 0.15));
                p.fillPath(crown, g);
                QPainterPath brim;
                // The brim starts 6 pixels left of the face but ends 38 pixels beyond its right
                // side, at x 230, so the hat looks turned to the right.
                brim.addRoundedRect(QRectF(kCx - kRx - 6, kCy - 44, 2 * kRx + 44, 14), 7, 7);
                p.fillPath(brim, darker(palette::berry, 0.25));
                p.setBrush(Qt::white);
                p.drawEllipse(QPointF(kCx, kCy - 66), 11, 11);
            }
            break;
        }
        case Hair::Curly:
        case Hair::RedCurls: {
            QPainterPath h = cutBelow(kCy - 32);
            // This row of six curls along the hairline meets the ones that hairBack() placed
            // around the head. The arcs below use the same 20-pixel spacing and the same
            // alternating offset, so each highlight lands on its own curl; change both loops
            // together.
            for (int i = 0; i < 6; ++i)
                h.addEllipse(QPointF(kCx - 50 + i * 20, kCy - 40 + (i % 2) * 5), 14, 14);
            p.fillPath(h.simplified(), c);
            p.setPen(QPen(lighter(c, 0.25), 2.5));
            p.setBrush(Qt::NoBrush);
            for (int i = 0; i < 6; ++i)
                p.drawArc(QRectF(kCx - 58 + i * 20, kCy - 50 + (i % 2) * 5, 14, 14), 30 * 16, 160 * 16);
            break;
        }
        case Hair::Puffs:
        case Hair::TopBun: {
            QPainterPath h = cutBelow(kCy - 30);
            p.fillPath(h, c);
            p.setPen(QPen(lighter(c, 0.3), 3));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(kCx - 40, kCy - 74, 50, 40), 60 * 16, 80 * 16);
            if (f.style == Hair::TopBun) {
                p.setPen(Qt::NoPen);
                p.setBrush(palette::honey);
                // The band spans y 44 to 53, across the place where the bun from hairBack() meets
                // the top of the head, and hides that joint.
                p.drawRoundedRect(QRectF(kCx - 20, kCy - kRy - 4, 40, 9), 4, 4);
            }
            break;
        }
        case Hair::Receding: {
            for (int s : {-1, 1}) {
                QPainterPath side;
                // Only a patch at each temple is painted, trimmed to the outline of the cap, so
                // the skin from head() stays bare across the crown. The faint white arc below
                // gives that bare skin a shine.
                side.addEllipse(QPointF(kCx + s * (kRx - 10), kCy - 24), 20, 30);
                p.fillPath(side.intersected(top), c);
            }
            p.setPen(QPen(QColor(255, 255, 255, 90), 4, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(QRectF(kCx - 30, kCy - 66, 40, 30), 90 * 16, 70 * 16);
            break;
        }
        case Hair::Mohawk: {
            QPainterPath side = cutBelow(kCy - 34);
            // At alpha 110 the skin shows through the cap, so the sides look closely shaved next
            // to the solid strip.
            p.fillPath(side, withAlpha(c, 110));
            QPainterPath strip;
            // The strip starts at y 22, which is 26 pixels above the face, and ends at y 92, just
            // below the shaved cap's edge at 86. Its gradient uses fixed palette colours, so the
            // row's hair colour affects the sides and brows but not the strip.
            strip.addRoundedRect(QRectF(kCx - 16, kCy - kRy - 26, 32, 70), 16, 16);
            QLinearGradient g(0, kCy - kRy - 26, 0, kCy - 30);
            g.setColorAt(0, palette::sky);
            g.setColorAt(1, darker(palette::teal, 0.2));
            p.fillPath(strip, g);
            break;
        }
    }
}

// Builds one avatar in layers: badge, back hair, head, features, front hair and ring. The order of
// these calls is what hides and reveals the parts, since each helper simply paints over what is
// there.
QImage drawFace(const FaceLook& f) {
    QImage img = newImage(256, 256);
    QPainter p(&img);
    setupPainter(p);
    QPainterPath clip;
    badge(p, f.badge, clip);
    p.save();
    p.setClipPath(clip);
    hairBack(p, f);
    head(p, f);
    features(p, f);
    hairFront(p, f);
    // Lifting the clip before the ring matters: its 6-pixel pen is centred on radius 124 and
    // covers 121 to 127, so the badge's clip would cut away the outer half. The ring also hides
    // the clipped edge of the figure.
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 230), 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(128, 128), 124, 124);
    p.end();
    return img;
}

// Uses the same badge, clip and ring as drawFace(), so the robot matches the avatars, but draws
// the figure with fixed coordinates. The parts that touch the head come before it, because the
// head hides their inner ends.
QImage drawRobot() {
    QImage img = newImage(256, 256);
    QPainter p(&img);
    setupPainter(p);
    QPainterPath clip;
    badge(p, palette::navy, clip);
    p.save();
    p.setClipPath(clip);
    // Body.
    QPainterPath body;
    // The body extends to y 286 and is cut off by the badge, while its gradient ends at the
    // picture's edge, y 256, so the full shading falls within the visible height.
    body.addRoundedRect(QRectF(58, 196, 140, 90), 30, 30);
    QLinearGradient bg(0, 196, 0, 256);
    bg.setColorAt(0, QColor(0xD5, 0xDE, 0xEA));
    bg.setColorAt(1, QColor(0x8A, 0x98, 0xB0));
    p.fillPath(body, bg);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::coral);
    p.drawEllipse(QPointF(128, 226), 10, 10);
    p.fillRect(QRectF(112, 176, 32, 24), QColor(0x7A, 0x88, 0xA0));
    // Antenna.
    p.setPen(QPen(QColor(0x9A, 0xA8, 0xBE), 6, Qt::SolidLine, Qt::RoundCap));
    // The line starts at y 58, just inside the head, whose top at y 56 later covers that end. The
    // bulb hides the other end.
    p.drawLine(QPointF(128, 58), QPointF(128, 32));
    p.setPen(Qt::NoPen);
    QRadialGradient bulb(QPointF(124, 26), 16);
    bulb.setColorAt(0, QColor(0xFF, 0xF1, 0xA8));
    bulb.setColorAt(1, palette::honey);
    p.setBrush(bulb);
    p.drawEllipse(QPointF(128, 28), 12, 12);
    // Ear bolts.
    for (int s : {-1, 1}) {
        QPainterPath ear;
        // The bolts cover x 36 to 60 and 196 to 220. The head spans 52 to 204, so it hides the
        // inner 8 pixels of each and they seem to be fixed to its sides.
        ear.addRoundedRect(QRectF(128 + s * 80 - 12, 100, 24, 50), 10, 10);
        p.fillPath(ear, QColor(0x7A, 0x88, 0xA0));
    }
    QPainterPath headShape;
    headShape.addRoundedRect(QRectF(52, 56, 152, 124), 40, 40);
    QLinearGradient hg(0, 56, 0, 180);
    hg.setColorAt(0, QColor(0xEE, 0xF3, 0xF9));
    hg.setColorAt(1, QColor(0x9C, 0xAA, 0xC0));
    p.fillPath(headShape, hg);
    sheen(p, headShape, 0.3);
    QPainterPath visor;
    visor.addRoundedRect(QRectF(70, 80, 116, 78), 28, 28);
    QLinearGradient vg(0, 80, 0, 158);
    vg.setColorAt(0, QColor(0x1C, 0x27, 0x4A));
    vg.setColorAt(1, QColor(0x10, 0x18, 0x30));
    p.fillPath(visor, vg);
    const QColor glow(0x5F, 0xF2, 0xE6);
    for (int s : {-1, 1}) {
        QPainterPath eye;
        eye.addRoundedRect(QRectF(128 + s * 26 - 11, 96, 22, 28), 10, 10);
        // With no offset, the soft shadow in the eye's own colour spreads evenly around it and
        // reads as a glow. It has to be painted before the solid eye.
        softShadow(p, eye, withAlpha(glow, 200), QPointF(0, 0), 6);
        p.fillPath(eye, glow);
    }
    p.setPen(QPen(glow, 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(108, 118, 40, 24), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 130, 150, 110));
    p.drawEllipse(QPointF(84, 138), 9, 6);
    p.drawEllipse(QPointF(172, 138), 9, 6);
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawRoundedRect(QRectF(80, 84, 60, 12), 6, 6);
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 230), 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(128, 128), 124, 124);
    p.end();
    return img;
}

}  // namespace

void makeFaces(Output& out) {
    // The result of each save is not examined here. A failed file does not stop the remaining
    // ones, and the failure stays visible to the caller through out.ok().
    for (int i = 0; i < 13; ++i)
        out.savePng(QStringLiteral("Faces/f%1.png").arg(i + 1), drawFace(kFaces[i]));
    out.savePng(QStringLiteral("Faces/computer.png"), drawRobot());
}

}  // namespace assetgen
