/*
 * Checks the picture cache from its pure helpers up to real transfers. The first tests feed fixed
 * text and bytes to the digest, recognition and decoding functions. The rest send addresses on a
 * loopback server through the cache and judge the outcome by completion answers, captured log
 * lines, the server's request count and a listing of the cache folder. Completions arrive while
 * events and engine frames are being pumped, so the fixture's helpers start the work first and
 * then pump before they return.
 */
#include "services/images/PictureCacheFixture.h"

#include "shell/LogCapture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <optional>

using tavu::ImageManager;
using tavu::testing::LogCapture;
using tavu::testing::pictureBytes;

namespace {

// `name` becomes the test's suffix, `digest` the expected file name for `text`.
struct Md5Case {
    const char* name;
    QString text;
    const char* digest;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the short name in place
// of the struct's raw bytes, so it must stay in the namespace of Md5Case.
void PrintTo(const Md5Case& c, std::ostream* os) {
    *os << c.name;
}

class CreateMD5Test : public ::testing::TestWithParam<Md5Case> {};

TEST_P(CreateMD5Test, NamesTheFileByTheDigestOfTheAsciiText) {
    const QString digest = ImageManager::CreateMD5(GetParam().text);
    EXPECT_EQ(digest.toStdString(), GetParam().digest);
    // Checks the form apart from the value: 32 upper-case hex digits. A switch to lower case would
    // give existing cache files names that no longer match.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(digest).hasMatch());
}

// The last argument builds the test names, which must be unique and may hold letters, digits and
// underscores, hence "non_ascii" with an underscore.
INSTANTIATE_TEST_SUITE_P(Digests, CreateMD5Test,
                         ::testing::Values(Md5Case{"empty", "", "D41D8CD98F00B204E9800998ECF8427E"},
                                           Md5Case{"abc", "abc", "900150983CD24FB0D6963F7D28E17F72"},
                                           Md5Case{"address", "http://example.com/a.png",
                                                   "B876851593B9E119ED73F38561576BDA"},
                                           // Characters outside ASCII are hashed as '?': "café" is "caf?".
                                           Md5Case{"non_ascii", QString::fromUtf8("caf\xc3\xa9"),
                                                   "333027B148FC48B3494F9B895F9C857A"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two characters take six UTF-8 bytes but yield two question marks, so replacement works on
// UTF-16 units and not on bytes.
TEST(CreateMD5, EveryNonAsciiCharacterIsOneQuestionMark) {
    // Two CJK characters and an emoji (a surrogate pair counts as two UTF-16 units).
    EXPECT_EQ(ImageManager::CreateMD5(QString::fromUtf8("http://x/\xe6\x97\xa5\xe6\x9c\xac.png")),
              ImageManager::CreateMD5("http://x/??.png"));
}

// `picture` is the expected answer for recognition and for decoding alike.
struct BytesCase {
    const char* name;
    QByteArray bytes;
    bool picture;
};
void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.name;
}

class IsPictureTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(IsPictureTest, OnlyWholePngAndJpegPicturesCount) {
    EXPECT_EQ(ImageManager::IsPicture(GetParam().bytes), GetParam().picture);
    // Decoding must agree with recognition: the sprite is null exactly when the bytes are refused.
    EXPECT_EQ(ImageManager::BytesToSprite(GetParam().bytes).isNull(), !GetParam().picture);
}

// The 12 bytes kept for "png_signature_only" are the 8-byte PNG signature and the 4-byte length of
// the first chunk, so looking at the signature alone would wrongly accept them.
INSTANTIATE_TEST_SUITE_P(
    Bytes, IsPictureTest,
    ::testing::Values(BytesCase{"png", pictureBytes(8, 6, Qt::red), true},
                      BytesCase{"jpeg", pictureBytes(8, 6, Qt::blue, "JPEG"), true},
                      BytesCase{"empty", QByteArray(), false},
                      BytesCase{"html_error_page", "<html><body>Not found</body></html>", false},
                      BytesCase{"png_signature_only", pictureBytes(8, 6, Qt::red).left(12), false},
                      BytesCase{"gif", pictureBytes(8, 6, Qt::red, "BMP"), false}),
    [](const auto& info) { return std::string(info.param.name); });

class ImageManagerTest : public tavu::testing::PictureCacheFixture {
protected:
    // Downloads one address and gives the completion's answer.
    std::optional<bool> download(const QString& address) {
        // Empty means "not answered yet", which stays distinct from an answer of false. If five
        // seconds pass without an answer the empty value is returned, and it equals neither true
        // nor false in the callers' checks.
        std::optional<bool> answer;
        cache().DownloadAndSaveImage(address, [&](bool ok) { answer = ok; });
        // This tests whether a value is present, so an immediate answer of false fails here too.
        EXPECT_FALSE(answer) << "completions run after the call returns";
        pumpUntil([&] { return answer.has_value(); });
        return answer;
    }
    // Runs DownloadAllImages for the lists until nothing is in flight.
    void downloadAll(std::initializer_list<QStringList> lists) {
        // All lists are started before any event is pumped, so their tasks overlap.
        for (const auto& list : lists)
            cache().DownloadAllImages(list);
        // A few rounds let the tasks issue their first requests. Without them the in-flight count
        // could still be zero and the wait below would end at once.
        settle(3);
        pumpUntil([&] { return cache().downloadsInFlight() == 0; });
        settle();
    }
    std::size_t downloadedLogs(const LogCapture& log) const {
        // rfind with position 0 matches at the start of the line only, and the comparison adds 1
        // or 0.
        std::size_t n = 0;
        for (const auto& line : log.all())
            n += line.text.rfind("DOWNLOADED ICON => ", 0) == 0;
        return n;
    }
};

TEST_F(ImageManagerTest, ADownloadedPictureIsStoredUnderItsDigestWithTheServersBytes) {
    const QByteArray png = pictureBytes(10, 10, Qt::green);
    const QString address = servePicture("/beads/b5.png", png);
    EXPECT_TRUE(cache().LoadImage(address).isEmpty());
    LogCapture log;

    EXPECT_EQ(download(address), true);

    // Comparing bytes rather than pixels shows that the picture is stored as received, not encoded
    // again.
    EXPECT_EQ(cache().LoadImage(address), png);
    EXPECT_EQ(cacheFiles(), QStringList{ImageManager::CreateMD5(address)});
    EXPECT_TRUE(
        log.contains(QtInfoMsg, "DOWNLOADED ICON => " + ImageManager::CreateMD5(address).toStdString()));
}

TEST_F(ImageManagerTest, FailedDownloadsAreLoggedAndLeaveNoFile) {
    const QString missing = server_.url("/nothing.png").toString();
    const QString notAPicture = servePicture("/page.png", "<html>oops</html>");
    // The body is a valid picture, so the 503 status alone has to cause the refusal.
    const QString serverError = servePicture("/busy.png", pictureBytes(4, 4, Qt::red), 503);
    LogCapture log;

    EXPECT_EQ(download(missing), false);
    EXPECT_EQ(download(notAPicture), false);
    EXPECT_EQ(download(serverError), false);
    EXPECT_EQ(download(""), false);  // no address at all: no request

    EXPECT_TRUE(cacheFiles().isEmpty());
    // The empty address adds no request but does add a warning: three requests, four warnings.
    EXPECT_EQ(server_.requestCount(), 3);
    EXPECT_EQ(log.count(QtWarningMsg), 4u);
    EXPECT_TRUE(
        log.contains(QtWarningMsg, "Not a PNG or JPEG picture, not stored: " + notAPicture.toStdString()));
}

TEST_F(ImageManagerTest, AListDownloadsEachMissingAddressOnceAndSkipsFailures) {
    const QString a = servePicture("/a.png", pictureBytes(3, 3, Qt::red));
    const QString d = servePicture("/d.jpg", pictureBytes(3, 3, Qt::blue, "JPEG"));
    const QString bad = servePicture("/bad.png", "not a picture");
    const QString missing = server_.url("/missing.png").toString();

    // The list places `d` behind two failures to show that a failed download does not end the
    // list. Five entries minus the repeated `a` make four requests.
    downloadAll({{a, a, missing, bad, d}});

    QStringList expected{ImageManager::CreateMD5(a), ImageManager::CreateMD5(d)};
    // The folder listing comes back sorted by name, so the expected digests need the same order.
    expected.sort();
    EXPECT_EQ(cacheFiles(), expected);
    EXPECT_EQ(server_.requestCount(), 4) << "the repeated address is skipped once stored";
}

TEST_F(ImageManagerTest, AnAddressAlreadyCachedIsNeitherDownloadedNorLoggedAgain) {
    const QString a = servePicture("/a.png", pictureBytes(3, 3, Qt::red));
    downloadAll({{a}});
    ASSERT_EQ(server_.requestCount(), 1);
    // Capturing starts after the first download, so that download's own log line is not counted.
    LogCapture log;

    downloadAll({{a}, {a}});

    EXPECT_EQ(server_.requestCount(), 1);
    EXPECT_EQ(downloadedLogs(log), 0u);
}

TEST_F(ImageManagerTest, TwoListsWithTheSameAddressShareOneTransferAndOneFile) {
    const QByteArray png = pictureBytes(5, 5, Qt::yellow);
    const QString shared = servePicture("/shared.png", png);
    const QString other = servePicture("/other.png", pictureBytes(5, 5, Qt::cyan));

    // The second and third lists ask for addresses the first list is already working on; five
    // entries must lead to two requests.
    downloadAll({{shared, other}, {shared}, {other, shared}});

    EXPECT_EQ(cacheFiles().size(), 2);
    EXPECT_EQ(server_.requestCount(), 2);
    EXPECT_EQ(cache().LoadImage(shared), png);
}

TEST_F(ImageManagerTest, AFileThatCannotBeWrittenEndsTheListsTask) {
    const QString first = servePicture("/first.png", pictureBytes(3, 3, Qt::red));
    const QString second = servePicture("/second.png", pictureBytes(3, 3, Qt::blue));
    // The cache folder is replaced by a plain file: nothing can be written into it.
    const QString folder = cache().filePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // Dropping the last character removes the trailing separator, which leaves the folder's own
    // name for the plain file.
    QFile blocker(folder.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCapture log;

    downloadAll({{first, second}});

    // Unlike a failed download, which is skipped, a failed write ends the task, so `second` is
    // never requested.
    EXPECT_EQ(server_.requestCount(), 1) << "the list stops at the first write failure";
    EXPECT_TRUE(cache().LoadImage(first).isEmpty());
    EXPECT_TRUE(std::any_of(log.all().begin(), log.all().end(), [](const LogCapture::Line& l) {
        return l.type == QtWarningMsg && l.text.rfind("Cannot write ", 0) == 0;
    }));
}

// A server that promises a whole picture and hangs up half way through.
class CuttingServer : public QObject {
public:
    explicit CuttingServer(QByteArray picture) : picture_(std::move(picture)) {
        // Port 0 lets the system pick a free port; url() reads the chosen one back.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                // The header announces the full size while half the bytes follow, for example 500
                // of 1000. The announced length is what lets the client notice the cut.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                              QByteArray::number(picture_.size()) + "\r\n\r\n" +
                              picture_.left(picture_.size() / 2));
                socket->flush();
                // Closing this way still delivers bytes waiting to be written, so the client
                // receives the half picture before the connection ends.
                socket->disconnectFromHost();
            });
            // The socket is emitting this signal, so its deletion has to wait for the event loop.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/cut.png").arg(server_.serverPort()); }

private:
    QTcpServer server_;
    QByteArray picture_;
};

TEST_F(ImageManagerTest, ACutTransferLeavesNoPictureAndNoTemporaryFile) {
    const QByteArray good = pictureBytes(64, 64, Qt::magenta);
    const QString kept = servePicture("/kept.png", good);
    ASSERT_EQ(download(kept), true);
    CuttingServer cutting(pictureBytes(300, 300, Qt::darkGreen));

    EXPECT_EQ(download(cutting.url()), false);

    EXPECT_FALSE(cache().IsCached(cutting.url()));
    // The listing includes hidden files, so a leftover temporary file with a leading dot would
    // show up as well.
    EXPECT_EQ(cacheFiles(), QStringList{ImageManager::CreateMD5(kept)})
        << "no half-written or temporary file";
    EXPECT_EQ(cache().LoadImage(kept), good);
}

}  // namespace
