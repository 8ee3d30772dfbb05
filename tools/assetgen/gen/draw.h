// Shared painting helpers for the asset generator: the palette, a seeded
// random source, value noise and the soft-shadow / gloss primitives every
// picture is built from.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Deterministic random numbers (SplitMix64); independent of the standard
// library's distributions so the output is identical on every toolchain.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return static_cast<int>(uniform() * n); }

private:
    std::uint64_t state_;
};

// Smooth 2-D value noise in [0, 1] and its fractal sum.
double valueNoise(double x, double y, std::uint32_t seed);
double fbm(double x, double y, int octaves, std::uint32_t seed);

QColor mix(const QColor& a, const QColor& b, double t);
QColor lighter(const QColor& c, double t);  // towards white by t
QColor darker(const QColor& c, double t);   // towards black by t
QColor withAlpha(const QColor& c, int alpha);

QImage newImage(int w, int h, const QColor& fill = Qt::transparent);
void setupPainter(QPainter& p);

// Box-blurs the alpha-premultiplied image in place (three passes ~ gaussian).
void blur(QImage& img, int radius);

// Paints a blurred copy of `shape` filled with `color`, shifted by `offset`.
void softShadow(QPainter& p, const QPainterPath& shape, const QColor& color, QPointF offset, int blurRadius);

// Glassy sphere shading for a shape: radial body gradient, rim darkening,
// and a specular highlight in the upper left.
void glossyFill(QPainter& p, const QPainterPath& shape, const QColor& base);

// A flat-ish filled badge with a top sheen, used for buttons and plates.
void sheen(QPainter& p, const QPainterPath& shape, double strength = 0.35);

QPainterPath starPath(QPointF centre, double outer, double inner, int points = 5, double rotationDeg = -90);
QPainterPath heartPath(QPointF centre, double size);
QPainterPath polygonPath(QPointF centre, double radius, int sides, double rotationDeg);

// The project's palette; the same values are published in tavu/assets.h.
namespace palette {
inline const QColor cream{0xFF, 0xF4, 0xE0};
inline const QColor sand{0xF6, 0xD9, 0xA8};
inline const QColor honey{0xF5, 0xB8, 0x3D};
inline const QColor gold{0xD9, 0x8E, 0x04};
inline const QColor coral{0xFF, 0x7A, 0x59};
inline const QColor berry{0xE8, 0x4A, 0x6F};
inline const QColor plum{0x6B, 0x3F, 0xA0};
inline const QColor teal{0x2B, 0xB3, 0xA3};
inline const QColor sky{0x4F, 0xC3, 0xF7};
inline const QColor navy{0x23, 0x30, 0x5E};
inline const QColor leaf{0x7C, 0xC2, 0x4E};
inline const QColor wood{0xB9, 0x77, 0x3E};
inline const QColor darkWood{0x7A, 0x4A, 0x22};
inline const QColor slate{0x4A, 0x55, 0x68};
inline const QColor ink{0x2B, 0x1D, 0x14};
}  // namespace palette

QPainterPath roundedRect(double x, double y, double w, double h, double r);
// `shape` grown by `radius` with round joins: rounds every convex corner.
QPainterPath grown(const QPainterPath& shape, double radius);
// A line drawn `width` wide with round ends, as a fillable shape.
QPainterPath strokeOf(const QPainterPath& line, double width);

// An outlined icon (the tab icons, the alerts' badges): its outer silhouette
// (outlined in navy), the cream face inside it (holes in the face show the
// outline's navy), and accents painted over the face.
struct Glyph {
    QPainterPath silhouette;
    QPainterPath face;
    QPainterPath accent;
    QColor accentColor = palette::honey;
};

// `g` (in pixels) on a transparent `size` square: a navy outline with a soft
// drop shadow, a cream face lit from above, the accents and a gloss over the
// upper part of the face.
QImage glyphPicture(const Glyph& g, int size);

// Collects every file the generator writes, relative to the output folder.
class Output {
public:
    explicit Output(QString root) : root_(std::move(root)) {}
    bool savePng(const QString& rel, const QImage& img);
    bool saveBytes(const QString& rel, const QByteArray& bytes);
    const std::vector<QString>& written() const { return written_; }
    const QString& root() const { return root_; }
    bool ok() const { return ok_; }

private:
    bool prepare(const QString& rel, QString& abs);
    QString root_;
    std::vector<QString> written_;
    bool ok_ = true;
};

// Bead `number` (1 .. 28) as a 128 x 128 picture; the logo and icon reuse it.
QImage beadPicture(int number);

// Generators, one per family of pictures or sounds.
void makeBeads(Output& out);
void makeBoards(Output& out);
void makeFaces(Output& out);
void makeScenes(Output& out, const QString& fontFamily);
void makeUi(Output& out, const QString& fontFamily);
void makeTabPictures(Output& out);  // tiles and icons of the dashboard tabs; called by makeUi
void makeAlertBadges(Output& out);  // the pictures in the alerts' badges; called by makeUi
void makeStorePictures(Output& out);  // the store's and the rewards' marks; called by makeUi
void makeSounds(Output& out);

}  // namespace assetgen
