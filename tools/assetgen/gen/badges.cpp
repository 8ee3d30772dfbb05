// The pictures in the alerts' round badges, drawn as outlined glyphs like the
// tab icons: a wifi fan struck through in berry (no connection) and an arrow
// rising out of a tray with honey sparkles (an update is ready).
#include "draw.h"

#include "platform/assets/assets.h"

namespace assetgen {
namespace {

// An arc of the circle around `centre`, `sweepDeg` wide and centred on 12
// o'clock, as an open line.
QPainterPath topArc(QPointF centre, double radius, double sweepDeg) {
    const QRectF box(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    QPainterPath arc;
    arc.arcMoveTo(box, 90 - sweepDeg / 2);
    arc.arcTo(box, 90 - sweepDeg / 2, sweepDeg);
    return arc;
}

Glyph noConnection() {
    const QPointF origin(96, 144);
    QPainterPath fan;
    fan.addEllipse(origin, 15, 15);
    for (double radius : {36.0, 66.0, 96.0})
        fan = fan.united(strokeOf(topArc(origin, radius, 92), 19));
    QPainterPath line;
    line.moveTo(38, 36);
    line.lineTo(154, 156);
    const QPainterPath slash = strokeOf(line, 18);
    Glyph g;
    g.silhouette = fan.united(slash).simplified();
    // A navy gap on both sides of the slash keeps it apart from the fan.
    g.face = fan.subtracted(grown(slash, 7)).simplified();
    g.accent = slash;
    g.accentColor = palette::berry;
    return g;
}

// A four-pointed twinkle.
QPainterPath sparkle(QPointF centre, double size) {
    return grown(starPath(centre, size, size * 0.32, 4, 0), 1.5);
}

Glyph update() {
    // A tray open at the top, its rim ends rounded.
    QPainterPath rim;
    rim.moveTo(34, 112);
    rim.lineTo(34, 150);
    rim.quadTo(34, 164, 48, 164);
    rim.lineTo(144, 164);
    rim.quadTo(158, 164, 158, 150);
    rim.lineTo(158, 112);
    const QPainterPath tray = strokeOf(rim, 20);
    // The arrow rising out of it.
    QPainterPath head;
    head.moveTo(96, 26);
    head.lineTo(144, 80);
    head.lineTo(114, 80);
    head.lineTo(114, 136);
    head.lineTo(78, 136);
    head.lineTo(78, 80);
    head.lineTo(48, 80);
    head.closeSubpath();
    const QPainterPath arrow = grown(head, 5);
    QPainterPath sparkles = sparkle(QPointF(152, 42), 17).united(sparkle(QPointF(40, 64), 11));
    Glyph g;
    g.face = tray.united(arrow).simplified();
    g.silhouette = g.face.united(sparkles).simplified();
    g.accent = sparkles;
    return g;
}

}  // namespace

void makeAlertBadges(Output& out) {
    constexpr int kSize = tavu::assets::kAlertBadgeIconSize;
    out.savePng(QStringLiteral("UI/alert_no_connection.png"), glyphPicture(noConnection(), kSize));
    out.savePng(QStringLiteral("UI/alert_update.png"), glyphPicture(update(), kSize));
}

}  // namespace assetgen
