// The store's and the rewards' small pictures, drawn like the tab icons: the
// loading placeholder of a picture that is still on its way (a ring of dots
// fading round), the selected mark (a leaf check on a cream disc), the
// watch-an-ad mark (a screen with a coral play sign) and the daily reward's
// gift box.
#include "draw.h"

#include <cmath>

namespace assetgen {
namespace {

constexpr int kIconSize = 192;

QImage loader() {
    QImage img = newImage(kIconSize, kIconSize);
    QPainter p(&img);
    setupPainter(p);
    const QPointF c(96, 96);
    const int dots = 10;
    for (int i = 0; i < dots; ++i) {
        const double a = (-90.0 + i * 360.0 / dots) * M_PI / 180.0;
        const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * 62;
        const double t = double(i) / (dots - 1);
        const double r = 9 + 9 * (1 - t);
        QPainterPath dot;
        dot.addEllipse(at, r, r);
        p.fillPath(dot, withAlpha(palette::navy, int(230 - 170 * t)));
        QPainterPath light;
        light.addEllipse(at, r - 4, r - 4);
        p.fillPath(light, withAlpha(mix(palette::sky, palette::cream, t), int(255 - 170 * t)));
    }
    p.end();
    return img;
}

QPainterPath disc(QPointF c, double r) {
    QPainterPath d;
    d.addEllipse(c, r, r);
    return d;
}

Glyph selectedMark() {
    QPainterPath tick;
    tick.moveTo(54, 100);
    tick.lineTo(84, 130);
    tick.lineTo(140, 66);
    Glyph g;
    g.silhouette = disc(QPointF(96, 96), 78);
    g.face = g.silhouette;
    g.accent = strokeOf(tick, 24);
    g.accentColor = palette::leaf;
    return g;
}

Glyph adMark() {
    const QPainterPath screen = roundedRect(26, 42, 140, 104, 22);
    QPainterPath stand;
    stand.moveTo(72, 164);
    stand.lineTo(120, 164);
    QPainterPath play;
    play.moveTo(82, 66);
    play.lineTo(126, 94);
    play.lineTo(82, 122);
    play.closeSubpath();
    Glyph g;
    g.face = screen.united(strokeOf(stand, 16)).simplified();
    g.silhouette = g.face;
    g.accent = grown(play, 4);
    g.accentColor = palette::coral;
    return g;
}

Glyph gift() {
    const QPainterPath box = roundedRect(36, 86, 120, 82, 12);
    const QPainterPath lid = roundedRect(26, 62, 140, 32, 10);
    QPainterPath bow;
    bow.addEllipse(QPointF(74, 48), 22, 14);
    bow.addEllipse(QPointF(118, 48), 22, 14);
    const QPainterPath ribbon =
        roundedRect(84, 62, 24, 106, 4).united(strokeOf(bow, 10)).simplified();
    Glyph g;
    g.face = box.united(lid).simplified();
    g.silhouette = g.face.united(grown(bow, 6)).simplified();
    g.accent = ribbon;
    g.accentColor = palette::berry;
    return g;
}

}  // namespace

void makeStorePictures(Output& out) {
    out.savePng(QStringLiteral("UI/loader.png"), loader());
    out.savePng(QStringLiteral("UI/selected_mark.png"), glyphPicture(selectedMark(), kIconSize));
    out.savePng(QStringLiteral("UI/ad_mark.png"), glyphPicture(adMark(), kIconSize));
    out.savePng(QStringLiteral("UI/gift.png"), glyphPicture(gift(), kIconSize));
}

}  // namespace assetgen
