// Draws the house ads from the game's own pictures: a banner, a medium
// rectangle, two interstitials and a rewarded ad, as PNG files.

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Loads ready-made pictures from one folder, composes five fixed-size ads on transparent canvases
// and writes them as PNG files to another. The folder and font family held here are shared by the
// drawing helpers, so main sets both before it calls an ad function. Each ad opens an Art, paints
// from back to front at fixed pixel positions and hands the image back through done(), and save
// writes it. A picture that fails to load is reported and left out, while a failed write ends the
// run with an error code.
QString g_in;
QString g_font;

QImage picture(const QString& name) {
    QImage image(QDir(g_in).filePath(name));
    if (image.isNull())
        std::fprintf(stderr, "tavu-adart: missing %s\n", qPrintable(name));
    // After the warning this is a null image, so whoever uses it has to test it before dividing by
    // its size.
    return image;
}

void drawCentred(QPainter& p, const QImage& image, QPointF centre, double width) {
    if (image.isNull())
        return;
    // The double comes first, so nothing is cut to whole numbers: a 200 by 100 picture drawn 130
    // wide gets a height of 65. The null test above keeps a zero width out of the division.
    const double height = width * image.height() / image.width();
    p.drawImage(QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height), image);
}

// Text in the game's font with the navy outline of its titles.
void title(QPainter& p, const QRectF& box, const QString& text, int pixels, QColor fill = QColor("#FFF4E0"),
           Qt::Alignment align = Qt::AlignCenter) {
    QFont font(g_font);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Bold);
    QPainterPath path;
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const double lineHeight = metrics.height() * 0.98;
    // addText places the baseline, not the top of a line, so the ascent is added to the top of the
    // centred block. Two lines start one full line height above the middle of the box.
    double y = box.center().y() - lineHeight * lines.size() / 2 + metrics.ascent();
    if (align & Qt::AlignTop)
        y = box.top() + metrics.ascent();
    for (const QString& line : lines) {
        const double w = metrics.horizontalAdvance(line);
        double x = box.center().x() - w / 2;
        if (align & Qt::AlignLeft)
            x = box.left();
        path.addText(QPointF(x, y), font, line);
        y += lineHeight;
    }
    // The outline goes first and the fill then covers its inner half. At 70 pixels the pen is 11.2
    // wide, so 5.6 stay visible around each letter; in the other order the outline would eat into
    // the letters.
    p.setPen(QPen(QColor("#23305E"), pixels * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

void backdrop(QPainter& p, const QRectF& r, QColor top, QColor bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
    QRadialGradient glow(r.center() - QPointF(0, r.height() * 0.12), r.width() * 0.7);
    glow.setColorAt(0, QColor(255, 244, 224, 70));
    glow.setColorAt(1, QColor(255, 244, 224, 0));
    p.fillRect(r, glow);
}

// The orange action button of the game, stretched to `r` with its corners kept.
void button(QPainter& p, const QRectF& r, const QString& text) {
    const QImage face = picture(QStringLiteral("UI/button_orange.png"));
    if (!face.isNull()) {
        const int b = 48;
        const double s = r.height() / face.height();
        // Only the height sets the scale of the end caps, so their corners keep their shape while
        // the middle part takes up the remaining width.
        const double bs = b * s;
        const QRectF src[3] = {{0, 0, double(b), double(face.height())},
                               {double(b), 0, double(face.width() - 2 * b), double(face.height())},
                               {double(face.width() - b), 0, double(b), double(face.height())}};
        p.drawImage(QRectF(r.left(), r.top(), bs, r.height()), face, src[0]);
        p.drawImage(QRectF(r.left() + bs - 1, r.top(), r.width() - 2 * bs + 2, r.height()), face, src[1]);
        p.drawImage(QRectF(r.right() - bs, r.top(), bs, r.height()), face, src[2]);
    }
    // The box loses 8% at the bottom, which lifts the label by 4% of the height: 6 pixels on a
    // button 150 high, with letters of 63 pixels. The label is drawn even when the face is
    // missing.
    title(p, r.adjusted(0, 0, 0, -r.height() * 0.08), text, int(r.height() * 0.42));
}

void coinsRain(QPainter& p, const QRectF& r, int count, double size, unsigned seed) {
    const QImage coin = picture(QStringLiteral("UI/coin.png"));
    unsigned s = seed;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps, so the same seed gives the same layout on every run. The
        // rectangle must be at least one pixel wide and high, since both sizes serve as divisors.
        s = s * 1103515245u + 12345u;
        const double x = r.left() + (s >> 8) % int(r.width());
        s = s * 1103515245u + 12345u;
        const double y = r.top() + (s >> 8) % int(r.height());
        // The factor runs from 0.70 to 1.29, so a size of 120 gives coins 84 to 154.8 wide. Only
        // the centres stay within the rectangle; coins can hang over its edges.
        drawCentred(p, coin, {x, y}, size * (0.7 + ((s >> 4) % 60) / 100.0));
    }
}

bool save(const QImage& image, const QString& folder, const char* name) {
    const QString file = QDir(folder).filePath(QString::fromLatin1(name));
    if (!image.save(file, "PNG")) {
        std::fprintf(stderr, "tavu-adart: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A creative's picture with its painter, ready to draw.
struct Art {
    Art(int w, int h) : image(canvas(w, h)), p(&image) {
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    }
    QImage done() {
        // Painting has to be finished before the image is handed out, so nothing more can be drawn
        // through this painter afterwards.
        p.end();
        return image;
    }
    // Must stay declared before the painter: members are built in this order and destroyed in
    // reverse, so the painter has a living image throughout.
    QImage image;
    QPainter p;
};

QImage banner() {
    Art art(960, 150);
    QPainter& p = art.p;
    const QImage& image = art.image;
    backdrop(p, image.rect(), QColor("#3A4C8C"), QColor("#23305E"));
    drawCentred(p, picture(QStringLiteral("UI/wheel.png")), {90, 75}, 130);
    title(p, QRectF(170, 10, 520, 130), QStringLiteral("Free spin every 3 hours!"), 46);
    button(p, QRectF(720, 22, 220, 106), QStringLiteral("SPIN"));
    return art.done();
}

QImage mrec() {
    Art art(900, 750);
    QPainter& p = art.p;
    const QImage& image = art.image;
    backdrop(p, image.rect(), QColor("#4C3A8C"), QColor("#23305E"));
    title(p, QRectF(0, 30, 900, 140), QStringLiteral("New beads in the store"), 70);
    // Takes beads 1, 6, 11, 16 and 21. Their centres are 150 apart and each picture is 150 wide,
    // so they just meet sideways.
    for (int i = 0; i < 5; ++i)
        drawCentred(p, picture(QStringLiteral("Beads/bead%1.png").arg(1 + i * 5)),
                    {150.0 + i * 150, 340.0 + (i % 2) * 50}, 150);
    button(p, QRectF(230, 540, 440, 150), QStringLiteral("SHOP NOW"));
    return art.done();
}

QImage interstitialOnline() {
    Art art(1080, 1750);
    QPainter& p = art.p;
    const QImage& image = art.image;
    const QImage city = picture(QStringLiteral("Citys/goa.png"));
    backdrop(p, image.rect(), QColor("#5B7BD5"), QColor("#23305E"));
    if (!city.isNull())
        p.drawImage(QRectF(0, 1050, 1080, 1080.0 * city.height() / city.width()), city);
    drawCentred(p, picture(QStringLiteral("UI/logo.png")), {540, 230}, 640);
    title(p, QRectF(40, 420, 1000, 260), QStringLiteral("Beat a stranger online\nand double your coins"), 78);
    drawCentred(p, picture(QStringLiteral("Boards/board1.png")), {540, 960}, 620);
    // The two beads lie 210 pixels left and below, and right and above, the board's centre at
    // (540, 960), so they must move with the board.
    drawCentred(p, picture(QStringLiteral("Beads/bead1.png")), {330, 1170}, 130);
    drawCentred(p, picture(QStringLiteral("Beads/bead20.png")), {750, 750}, 130);
    button(p, QRectF(240, 1510, 600, 170), QStringLiteral("PLAY ONLINE"));
    return art.done();
}

QImage interstitialTournament() {
    Art art(1080, 1750);
    QPainter& p = art.p;
    const QImage& image = art.image;
    backdrop(p, image.rect(), QColor("#C0542F"), QColor("#5A1E3C"));
    drawCentred(p, picture(QStringLiteral("UI/logo.png")), {540, 230}, 640);
    title(p, QRectF(40, 400, 1000, 260), QStringLiteral("Tournaments are open!"), 88, QColor("#FFC83D"));
    const QImage star = picture(QStringLiteral("UI/star_filled.png"));
    for (int i = 0; i < 3; ++i)
        drawCentred(p, star, {300.0 + i * 240, 760.0 - (i == 1 ? 60 : 0)}, i == 1 ? 260 : 200);
    title(p, QRectF(60, 920, 960, 300), QStringLiteral("Win every stage\nand take the prize"), 70);
    coinsRain(p, QRectF(80, 1230, 920, 220), 14, 120, 7);
    // Drawn after the coins so that it covers any coin hanging down into it.
    button(p, QRectF(240, 1510, 600, 170), QStringLiteral("ENTER NOW"));
    return art.done();
}

QImage rewarded() {
    Art art(1080, 1690);
    QPainter& p = art.p;
    const QImage& image = art.image;
    backdrop(p, image.rect(), QColor("#2F8C6A"), QColor("#1C3E4E"));
    drawCentred(p, picture(QStringLiteral("UI/logo.png")), {540, 210}, 600);
    title(p, QRectF(40, 340, 1000, 160), QStringLiteral("Thanks for watching!"), 88, QColor("#FFC83D"));
    drawCentred(p, picture(QStringLiteral("UI/wheel.png")), {540, 900}, 540);
    drawCentred(p, picture(QStringLiteral("UI/wheel_pointer.png")), {540, 615}, 100);
    coinsRain(p, QRectF(60, 1180, 960, 200), 16, 110, 3);
    title(p, QRectF(40, 1400, 1000, 240), QStringLiteral("Spin the wheel, collect coins,\nbuy new boards and beads"), 60);
    return art.done();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Must be set before the application object exists, because Qt picks its platform plugin in
    // that constructor. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavu-adart GENERATED_PICTURES_DIR OUTPUT_DIR\n");
        return 2;
    }
    g_in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    const int id = QFontDatabase::addApplicationFont(QDir(g_in).filePath(QStringLiteral("Fonts/Quicksand-Bold.ttf")));
    g_font = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QStringLiteral("sans");
    // The && chain stops at the first failed write, so later ads are neither drawn nor saved.
    const bool ok = save(banner(), out, "banner_wheel.png") && save(mrec(), out, "mrec_beads.png") &&
                    save(interstitialOnline(), out, "interstitial_online.png") &&
                    save(interstitialTournament(), out, "interstitial_tournament.png") &&
                    save(rewarded(), out, "rewarded_wheel.png");
    return ok ? 0 : 1;
}
