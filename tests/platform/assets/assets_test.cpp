// Every built-in resource the game names is linked in and usable: pictures
// decode at their documented size and are not blank, sounds are valid PCM
// WAV of a sensible length, fonts are TrueType files.
#include "platform/assets/assets.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace tavu::assets;

// A string_view need not end in a zero byte, so its length is passed along.
QString str(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

struct PictureCase {
    QString path;
    int width;
    int height;
};

std::vector<PictureCase> allPictures() {
    std::vector<PictureCase> cases;
    // The numbered families run from 1 to their count inclusive, and arg puts the number in the
    // pattern's place marker. They grow with their counts, with no change needed here.
    for (int i = 1; i <= kBeadCount; ++i)
        cases.push_back({str(kBeadPattern).arg(i), kBeadSize, kBeadSize});
    for (int i = 1; i <= kBoardCount; ++i)
        cases.push_back({str(kBoardPattern).arg(i), kBoardSize, kBoardSize});
    for (int i = 1; i <= kFaceCount; ++i)
        cases.push_back({str(kFacePattern).arg(i), kFaceSize, kFaceSize});
    // A single picture is tested only if it has a row here, and a picture redrawn at another size
    // needs its row changed too.
    const std::vector<PictureCase> fixed = {
        {str(kComputerFace), 256, 256},
        {str(kCityGoa), 640, 400},
        {str(kCoin), 128, 128},
        {str(kCash), 128, 128},
        {str(kStarFilled), 128, 128},
        {str(kStarEmpty), 128, 128},
        {str(kSkipOn), 96, 96},
        {str(kSkipOff), 96, 96},
        {str(kTossHeads), 256, 256},
        {str(kTossTails), 256, 256},
        {str(kWheel), 1024, 1024},
        {str(kWheelPointer), 160, 200},
        {str(kLogo), 1024, 512},
        {str(kAppIcon), 512, 512},
        {str(kMenuBackground), 1080, 1920},
        {str(kMatchBackground), 1080, 1920},
        {str(kButtonGreen), 256, 112},
        {str(kButtonOrange), 256, 112},
        {str(kButtonBlue), 256, 112},
        {str(kButtonGrey), 256, 112},
        {str(kPanel), 256, 256},
        {str(kTabTile), kTabTileSize, kTabTileSize},
        {str(kTabTileSelected), kTabTileSize, kTabTileSize},
        {str(kTabHome), kTabIconSize, kTabIconSize},
        {str(kTabStore), kTabIconSize, kTabIconSize},
        {str(kTabLeaderboard), kTabIconSize, kTabIconSize},
        {str(kTabSettings), kTabIconSize, kTabIconSize},
        {str(kAlertNoConnection), kAlertBadgeIconSize, kAlertBadgeIconSize},
        {str(kAlertUpdate), kAlertBadgeIconSize, kAlertBadgeIconSize},
    };
    cases.insert(cases.end(), fixed.begin(), fixed.end());
    return cases;
}

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.path.toStdString();
}

// "Beads_bead1" from ":/Beads/bead1.png".
std::string caseName(const ::testing::TestParamInfo<PictureCase>& info) {
    std::string name;
    // mid(2) drops the leading ":/" and chopped(4) the ".png". GoogleTest takes only letters,
    // digits and underscores in a case name and needs each name to be unique, so the slash becomes
    // an underscore.
    for (QChar ch : info.param.path.mid(2).chopped(4))
        name += ch.isLetterOrNumber() ? static_cast<char>(ch.unicode()) : '_';
    return name;
}

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, DecodesAtItsSizeAndIsNotBlank) {
    const PictureCase& c = GetParam();
    const QImage img(c.path);
    // Stops here when the picture does not load, as the later checks would only repeat that
    // failure.
    ASSERT_FALSE(img.isNull()) << c.path.toStdString();
    EXPECT_EQ(img.width(), c.width) << c.path.toStdString();
    EXPECT_EQ(img.height(), c.height) << c.path.toStdString();
    QSet<QRgb> colours;
    int opaque = 0;
    // Taking each fourth pixel both ways reads one in sixteen, 24 * 24 = 576 samples of a 96 by 96
    // picture. More than 50 different values among them rule out a flat fill.
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4) {
            const QRgb px = img.pixel(x, y);
            colours.insert(px);
            // Adds 1 for a nearly solid pixel. The colour values include alpha, so a picture too
            // faint to see could still hold many of them and has to be caught separately.
            opaque += qAlpha(px) > 200;
        }
    EXPECT_GT(colours.size(), 50) << c.path.toStdString();
    EXPECT_GT(opaque, 0) << c.path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Assets, PictureTest, ::testing::ValuesIn(allPictures()), caseName);

// Mean absolute difference of two same-sized pictures, over all channels.
double difference(const QImage& a, const QImage& b) {
    // Both go to one format with plain, not premultiplied, alpha, so that channel values compare
    // directly. The loops take their size from the first picture, so the second must be at least
    // as large.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    // The result is on the 0 to 255 scale of a channel: a difference of 24 in one channel at each
    // pixel gives 24 / 4 = 6.0. If the first picture did not load this is 0 / 0, a NaN, which also
    // fails the test's comparison.
    return sum / (x.width() * x.height() * 4.0);
}

TEST(CataloguePictures, EveryBeadAndFaceLooksDifferentFromTheOthers) {
    auto checkFamily = [](const QString& pattern, int count) {
        std::vector<QImage> images;
        for (int i = 1; i <= count; ++i)
            images.emplace_back(pattern.arg(i));
        // Takes each pair once, n * (n - 1) / 2 comparisons for n pictures. The list counts from 0
        // and the file names from 1, hence the + 1 in the message.
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                EXPECT_GT(difference(images[i], images[j]), 6.0)
                    << pattern.arg(i + 1).toStdString() << " vs " << pattern.arg(j + 1).toStdString();
    };
    checkFamily(str(kBeadPattern), kBeadCount);
    checkFamily(str(kFacePattern), kFaceCount);
}

// The tab icons are laid over tiles of two colours and the alerts' badge
// pictures over a coloured disc, so their ground must be see-through while
// the glyph itself is solid.
TEST(TabIcons, AreSolidGlyphsOnATransparentGround) {
    for (std::string_view name :
         {kTabHome, kTabStore, kTabLeaderboard, kTabSettings, kAlertNoConnection, kAlertUpdate}) {
        SCOPED_TRACE(std::string(name));
        const QImage img(str(name));
        ASSERT_FALSE(img.isNull());
        // The pictures named here are square, so the width gives the last row as well as the last
        // column.
        const int last = img.width() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            EXPECT_EQ(qAlpha(img.pixel(corner)), 0) << corner.x() << "," << corner.y();
        // The glyph must cover the middle of the picture; an icon with a hole there would fail.
        EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 255);
    }
}

TEST(BoardPoints, PublishedTableMatchesTheHeaderAndSocketsSitOnThePoints) {
    QFile f(QStringLiteral(":/Boards/points.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray points = QJsonDocument::fromJson(f.readAll()).object().value("points").toArray();
    // Broken JSON or a missing key also ends here, since each step then yields an empty value and
    // the size is 0.
    ASSERT_EQ(points.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_DOUBLE_EQ(points[i].toObject().value("x").toDouble(),
                         kBoardPoints[static_cast<std::size_t>(i)].x);
        EXPECT_DOUBLE_EQ(points[i].toObject().value("y").toDouble(),
                         kBoardPoints[static_cast<std::size_t>(i)].y);
    }
    // All nine sockets are drawn alike, so each point's centre pixel matches
    // point 4's (a shifted table would land on lines or wood instead).
    for (int b = 1; b <= kBoardCount; ++b) {
        const QImage board(str(kBoardPattern).arg(b));
        // Points are fractions of the board's size: x = 0.5 on a board 1000 wide is pixel 500. A
        // fraction of exactly 1.0 would fall one past the last pixel.
        auto at = [&](int i) {
            const auto& p = kBoardPoints[static_cast<std::size_t>(i)];
            return board.pixelColor(static_cast<int>(p.x * board.width()),
                                    static_cast<int>(p.y * board.height()));
        };
        // The reference is point 4 of the same board, so boards may differ in socket colour; the
        // margin of 12 allows for shading.
        for (int i = 0; i < 9; ++i) {
            EXPECT_NEAR(at(i).red(), at(4).red(), 12) << "board " << b << " point " << i;
            EXPECT_NEAR(at(i).green(), at(4).green(), 12) << "board " << b << " point " << i;
        }
    }
}

struct WavInfo {
    // Stays false until the whole header has passed. The fields below may already be filled in
    // when it is false, so check it first.
    bool valid = false;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    double seconds = 0;
    int peak = 0;
};

// Builds the number byte by byte, so neither the machine's byte order nor the pointer's alignment
// matters: 44 AC 00 00 gives 44100. The top byte is made unsigned before the shift, as 128 or more
// shifted by 24 would overflow an int.
quint32 le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<quint32>(u[3]) << 24);
}

// Accepts just the plain layout, with "fmt " at byte 12 and "data" at 36. A file with further
// chunks between them comes back as not valid.
WavInfo readWav(const QString& path) {
    WavInfo info;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return info;
    const QByteArray b = f.readAll();
    // The size is tested first, so no comparison reads past the end. memcmp gives non-zero, hence
    // true, when the tags differ.
    if (b.size() < 44 || std::memcmp(b.constData(), "RIFF", 4) || std::memcmp(b.constData() + 8, "WAVE", 4) ||
        std::memcmp(b.constData() + 12, "fmt ", 4) || std::memcmp(b.constData() + 36, "data", 4))
        return info;
    const char* d = b.constData();
    // Format, channels and bits are two-byte fields; le32 reads four bytes and the mask keeps the
    // lower two.
    const int format = static_cast<int>(le32(d + 20) & 0xFFFF);
    info.channels = static_cast<int>(le32(d + 22) & 0xFFFF);
    info.rate = static_cast<int>(le32(d + 24));
    info.bits = static_cast<int>(le32(d + 34) & 0xFFFF);
    const quint32 dataBytes = le32(d + 40);
    // Format 1 is PCM. The first size leaves out 8 bytes and the second the 44 of the header: a
    // file of 1044 bytes must state 1036 and 1000. A file that was cut short fails here.
    if (format != 1 || le32(d + 4) != static_cast<quint32>(b.size() - 8) ||
        dataBytes != static_cast<quint32>(b.size() - 44))
        return info;
    info.valid = true;
    // Two bytes per sample holds for mono 16-bit sound alone, which the Sounds test checks
    // separately. 88200 bytes at 44100 give 1 s.
    info.seconds = dataBytes / 2.0 / info.rate;
    for (quint32 i = 44; i + 1 < static_cast<quint32>(b.size()); i += 2) {
        // char may be signed, and a negative low byte would fill the high byte with ones, so both
        // go through unsigned char before they are joined.
        const auto s = static_cast<qint16>(static_cast<unsigned char>(d[i]) |
                                           (static_cast<unsigned char>(d[i + 1]) << 8));
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        info.peak = std::max(info.peak, std::abs(static_cast<int>(s)));
    }
    return info;
}

TEST(Sounds, AreMonoSixteenBitPcmWithSound) {
    for (std::string_view name : kSounds) {
        const WavInfo w = readWav(str(name));
        SCOPED_TRACE(std::string(name));
        ASSERT_TRUE(w.valid);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_TRUE(w.rate == 22050 || w.rate == 44100);
        EXPECT_GT(w.seconds, 0.05);
        EXPECT_GT(w.peak, 8000);  // audible, not silence
    }
    for (std::string_view loop : {kMenuMusic, kMatchMusic}) {
        // A file that cannot be read has 0 seconds and so fails the lower bound.
        const double s = readWav(str(loop)).seconds;
        EXPECT_GE(s, 15.0) << loop;
        EXPECT_LE(s, 30.0) << loop;
    }
    EXPECT_NEAR(readWav(str(kSpinWheelSound)).seconds, 9.0, 0.5);
}

TEST(Fonts, AreTrueTypeFiles) {
    for (std::string_view name : kFonts) {
        QFile f(str(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray head = f.read(4);
        // The length of 4 is needed: built from the literal alone, the array would stop at the
        // first zero byte and be empty. OpenType fonts with CFF outlines begin with "OTTO" and
        // fail here.
        EXPECT_EQ(head, QByteArray("\x00\x01\x00\x00", 4)) << name;
        EXPECT_GT(f.size(), 10000) << name;
    }
}

}  // namespace
