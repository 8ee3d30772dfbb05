// The dashboard's bottom tabs: the raised tile each tab sits on (plum, or gold
// for the selected tab) and the icons: a house, a shopping bag, a trophy and
// a gear, drawn as outlined glyphs (draw.h) so they read on the plum tiles
// and on the gold one alike.
#include "draw.h"

#include "platform/assets/assets.h"

#include <QRadialGradient>

#include <cmath>

namespace assetgen {
namespace {

Glyph house() {
    QPainterPath roof;
    roof.moveTo(20, 96);
    roof.lineTo(96, 28);
    roof.lineTo(172, 96);
    roof.closeSubpath();
    QPainterPath shape = roof.united(roundedRect(44, 84, 104, 76, 6));
    shape = shape.united(roundedRect(118, 40, 20, 34, 3));  // chimney
    shape = grown(shape, 3);
    const QPainterPath door = roundedRect(76, 108, 40, 52, 12).united(roundedRect(76, 140, 40, 24, 0));
    Glyph g;
    g.silhouette = shape;
    g.face = shape.subtracted(door).simplified();
    // A round window in the gable.
    QPainterPath window;
    window.addEllipse(QPointF(96, 74), 11, 11);
    g.face = g.face.subtracted(window);
    g.accent = roundedRect(83, 115, 26, 45, 9);  // the door leaf
    g.accentColor = palette::coral;
    return g;
}

Glyph bag() {
    QPainterPath body;
    body.moveTo(40, 72);
    body.lineTo(152, 72);
    body.lineTo(160, 160);
    body.quadTo(160, 168, 152, 168);
    body.lineTo(40, 168);
    body.quadTo(32, 168, 32, 160);
    body.closeSubpath();
    body = grown(body, 4);
    QPainterPath handle;
    handle.moveTo(68, 84);
    handle.lineTo(68, 60);
    handle.cubicTo(68, 22, 124, 22, 124, 60);
    handle.lineTo(124, 84);
    const QPainterPath strap = strokeOf(handle, 13);
    Glyph g;
    g.silhouette = body.united(strap);
    g.face = g.silhouette;
    // The bag's fold line and the handle's rivets read as holes.
    g.face = g.face.subtracted(roundedRect(40, 92, 112, 5, 2.5));
    QPainterPath rivets;
    rivets.addEllipse(QPointF(68, 82), 5, 5);
    rivets.addEllipse(QPointF(124, 82), 5, 5);
    g.face = g.face.subtracted(rivets);
    g.accent = grown(starPath(QPointF(96, 132), 26, 11), 2);
    return g;
}

Glyph trophy() {
    QPainterPath cup;
    cup.moveTo(52, 30);
    cup.lineTo(140, 30);
    cup.cubicTo(140, 92, 122, 116, 96, 118);
    cup.cubicTo(70, 116, 52, 92, 52, 30);
    cup.closeSubpath();
    QPainterPath handles;
    handles.addEllipse(QPointF(52, 58), 22, 24);
    handles.addEllipse(QPointF(140, 58), 22, 24);
    QPainterPath shape = grown(cup, 3).united(strokeOf(handles, 11));
    shape = shape.united(roundedRect(86, 112, 20, 30, 2));  // stem
    shape = shape.united(roundedRect(66, 136, 60, 14, 5));
    shape = shape.united(roundedRect(54, 148, 84, 22, 6));
    Glyph g;
    g.silhouette = shape;
    g.face = shape.subtracted(roundedRect(76, 155, 40, 7, 3.5));  // the plaque
    g.accent = grown(starPath(QPointF(96, 70), 24, 10), 2);
    return g;
}

Glyph gear() {
    const QPointF c(96, 96);
    QPainterPath shape;
    shape.addEllipse(c, 56, 56);
    const int teeth = 8;
    for (int i = 0; i < teeth; ++i) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(i * 360.0 / teeth);
        shape = shape.united(t.map(roundedRect(-15, -78, 30, 34, 5)));
    }
    shape = grown(shape.simplified(), 2);
    QPainterPath hole;
    hole.addEllipse(c, 24, 24);
    Glyph g;
    g.silhouette = shape;
    g.face = shape.subtracted(hole);
    // A honey ring around the axle.
    QPainterPath ring;
    ring.addEllipse(c, 36, 36);
    QPainterPath inner;
    inner.addEllipse(c, 28, 28);
    g.accent = ring.subtracted(inner);
    return g;
}

// A square tile seen slightly from above: its darker lower edge shows under
// the face. The selected tile is gold with a thick cream rim.
QImage tile(bool selected) {
    const double s = tavu::assets::kTabTileSize;
    const double lip = s * tavu::assets::kTabTileLip;
    const double radius = s / 4.5;
    const double rimWidth = selected ? 7 : 5;
    const QColor top = selected ? QColor(0xFF, 0xD9, 0x77) : QColor(0x8C, 0x62, 0xC6);
    const QColor foot = selected ? QColor(0xF0, 0xA5, 0x2A) : QColor(0x64, 0x39, 0x9A);
    const QColor rim = selected ? palette::cream : QColor(0x4E, 0x2C, 0x86);
    const QColor edge = selected ? QColor(0xA8, 0x64, 0x0A) : QColor(0x3E, 0x21, 0x70);
    QImage img = newImage(static_cast<int>(s), static_cast<int>(s));
    QPainter p(&img);
    setupPainter(p);
    p.fillPath(roundedRect(1.5, lip, s - 3, s - lip, radius), edge);
    p.fillPath(roundedRect(0, 0, s, s - lip, radius), rim);
    const QPainterPath face =
        roundedRect(rimWidth, rimWidth, s - 2 * rimWidth, s - lip - 2 * rimWidth, radius - rimWidth);
    QLinearGradient body(0, rimWidth, 0, s - lip - rimWidth);
    body.setColorAt(0, top);
    body.setColorAt(1, foot);
    p.fillPath(face, body);
    // Gloss across the upper third and a faint bounce light at the foot.
    const QPainterPath gloss =
        roundedRect(rimWidth + 8, rimWidth + 6, s - 2 * rimWidth - 16, s * 0.34, (radius - rimWidth) * 0.7);
    p.fillPath(gloss, QColor(255, 255, 255, selected ? 80 : 40));
    p.save();
    p.setClipPath(face);
    QRadialGradient bounce(QPointF(s / 2, s - lip), s * 0.45);
    bounce.setColorAt(0, withAlpha(lighter(foot, 0.4), 70));
    bounce.setColorAt(1, withAlpha(lighter(foot, 0.4), 0));
    p.fillRect(QRectF(0, 0, s, s), bounce);
    p.restore();
    p.end();
    return img;
}

}  // namespace

void makeTabPictures(Output& out) {
    constexpr int kIconSize = tavu::assets::kTabIconSize;
    out.savePng(QStringLiteral("UI/tab_tile.png"), tile(false));
    out.savePng(QStringLiteral("UI/tab_tile_selected.png"), tile(true));
    out.savePng(QStringLiteral("UI/tab_home.png"), glyphPicture(house(), kIconSize));
    out.savePng(QStringLiteral("UI/tab_store.png"), glyphPicture(bag(), kIconSize));
    out.savePng(QStringLiteral("UI/tab_leaderboard.png"), glyphPicture(trophy(), kIconSize));
    out.savePng(QStringLiteral("UI/tab_settings.png"), glyphPicture(gear(), kIconSize));
}

}  // namespace assetgen
