/*
 * Loads pictures through a QML engine whose image provider is backed by the picture cache. Each
 * item test serves bytes on the loopback server, turns the address into a provider URL, creates an
 * item and pumps events until it reports success or an error. The item's state is then compared
 * with the cache folder or the server's request count, which shows whether a picture was fetched,
 * shared or refused. One test needs no engine and checks that address and folder survive the trip
 * through the URL.
 */
#include "services/images/PictureCacheFixture.h"
#include "services/images/TavuImageProvider.h"
#include "support/TestPaths.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

using tavu::ImageManager;
using tavu::TavuImageProvider;
using tavu::testing::pictureBytes;

namespace {

// QQuickImageBase::Status
constexpr int kReady = 1;
// The status is read as a plain number through the property system, so these values must stay
// equal to Qt's enum.
constexpr int kLoading = 2;
constexpr int kError = 3;

class ImageLoaderTest : public tavu::testing::PictureCacheFixture {
protected:
    // The QML engine takes ownership of the provider, so nothing here deletes it.
    ImageLoaderTest() { qml_.addImageProvider(TavuImageProvider::ID, new TavuImageProvider); }

    // An Image item showing `source`, created from QML.
    std::unique_ptr<QObject> image(const QUrl& source) {
        QQmlComponent component(&qml_);
        // With `cache: false` Qt's own pixmap cache is bypassed, so a second item with the same
        // source still has to ask the provider.
        component.setData("import QtQuick\nImage { asynchronous: true; cache: false }", QUrl());
        // Creation is split in two so that the source is set before the item completes; loading
        // then starts once, with all properties in place.
        std::unique_ptr<QObject> item(component.beginCreate(qml_.rootContext()));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        item->setProperty("source", source);
        component.completeCreate();
        return item;
    }
    int status(QObject* item) const { return item->property("status").toInt(); }
    // The null state, 0, does not count as finished, so an item that never starts loading runs
    // into the wait's time limit.
    bool finished(QObject* item) const { return status(item) == kReady || status(item) == kError; }

    // As a member of the derived class it is destroyed before the fixture's server and cache
    // folder, taking the provider with it.
    QQmlEngine qml_;
};

TEST_F(ImageLoaderTest, AnUncachedPictureIsDownloadedIntoTheCacheAndShown) {
    const QString address = servePicture("/city/goa.png", pictureBytes(40, 30, Qt::red));
    auto item = image(TavuImageProvider::sourceFor(address));
    EXPECT_EQ(status(item.get()), kLoading);

    ASSERT_TRUE(pumpUntil([&] { return finished(item.get()); }));

    EXPECT_EQ(status(item.get()), kReady);
    // The size comes from the decoded picture, so a match shows that the served bytes reached the
    // item.
    EXPECT_EQ(item->property("sourceSize").toSize(), QSize(40, 30));
    EXPECT_TRUE(cache().IsCached(address));
    EXPECT_EQ(server_.requestCount(), 1);
}

TEST_F(ImageLoaderTest, ACachedPictureIsShownWithoutDownloading) {
    const QString address = servePicture("/bead.png", pictureBytes(12, 12, Qt::blue));
    std::optional<bool> stored;
    cache().DownloadAndSaveImage(address, [&](bool ok) { stored = ok; });
    ASSERT_TRUE(pumpUntil([&] { return stored.has_value(); }));

    auto item = image(TavuImageProvider::sourceFor(address));
    ASSERT_TRUE(pumpUntil([&] { return finished(item.get()); }));

    EXPECT_EQ(status(item.get()), kReady);
    // The one request is the download made beforehand; the item added none.
    EXPECT_EQ(server_.requestCount(), 1);
}

TEST_F(ImageLoaderTest, APictureBeingPreDownloadedIsNotFetchedTwice) {
    const QString address = servePicture("/board.png", pictureBytes(20, 20, Qt::green));
    // No events are pumped between starting this download and creating both items, so three users
    // want the picture before its answer can be handled.
    cache().DownloadAndSaveImage(address);
    auto first = image(TavuImageProvider::sourceFor(address));
    auto second = image(TavuImageProvider::sourceFor(address));

    ASSERT_TRUE(pumpUntil([&] { return finished(first.get()) && finished(second.get()); }));

    EXPECT_EQ(status(first.get()), kReady);
    EXPECT_EQ(status(second.get()), kReady);
    EXPECT_EQ(server_.requestCount(), 1);
}

TEST_F(ImageLoaderTest, AFailedDownloadEndsInAnErrorAndCachesNothing) {
    // The server answers with status 200 and an image content type, so the refusal must come from
    // the bytes themselves.
    const QString address = servePicture("/broken.png", "<html>gone</html>");
    auto item = image(TavuImageProvider::sourceFor(address));

    ASSERT_TRUE(pumpUntil([&] { return finished(item.get()); }));

    EXPECT_EQ(status(item.get()), kError);
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(ImageLoaderTest, ASubFolderRequestIsCachedInThatFolder) {
    const QString address = servePicture("/thumb.png", pictureBytes(8, 8, Qt::gray));
    auto item = image(TavuImageProvider::sourceFor(address, "thumbnails/"));

    ASSERT_TRUE(pumpUntil([&] { return finished(item.get()); }));

    EXPECT_EQ(status(item.get()), kReady);
    // The listing covers files and not folders, so the new subfolder does not appear in it.
    EXPECT_TRUE(cacheFiles().isEmpty());
    EXPECT_EQ(cacheFiles("thumbnails"), QStringList{ImageManager::CreateMD5(address)});
}

TEST(ImageLoaderSource, TheIdGivesBackTheAddressAndFolder) {
    // The addresses carry characters with a meaning in URLs: a space, a literal "%20", a query
    // with a slash, and a fragment. Decoding once too often would turn "%20" into a space and
    // break the comparison.
    for (const QString& address : {QStringLiteral("http://h:9/a b/c%20d.png?x=1&y=/2#f"),
                                   QString::fromUtf8("https://h/caf\xc3\xa9.jpg"), QString()}) {
        for (const QString& folder : {QString(), QStringLiteral("thumbnails/")}) {
            const QUrl source = TavuImageProvider::sourceFor(address, folder);
            ASSERT_EQ(source.scheme(), "image");
            // QUrl lower-cases host names, so this holds only while the provider's ID is written
            // in lower case.
            ASSERT_EQ(source.host(), TavuImageProvider::ID);
            // What the QML engine hands the provider: the URL's path without its first '/'.
            const auto request = TavuImageProvider::parseId(
                source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1));
            EXPECT_EQ(request.address, address);
            EXPECT_EQ(request.subFolder, folder);
        }
    }
}

TEST_F(ImageLoaderTest, TheCachedImageItemShowsItsPlaceholderUntilThePictureIsReady) {
    const QString address = servePicture("/avatar.png", pictureBytes(16, 16, Qt::yellow));
    QQmlComponent component(&qml_, QUrl::fromLocalFile(QString::fromUtf8(TAVU_QML_COMMON_DIR) + QStringLiteral("/CachedImage.qml")));
    std::unique_ptr<QObject> root(component.beginCreate(qml_.rootContext()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    root->setProperty("address", address);
    root->setProperty("placeholder", QUrl("qrc:/nothing/loader.png"));
    component.completeCreate();
    // The lookup goes by objectName, not by QML id, so CachedImage.qml has to keep that name on
    // its placeholder.
    auto* placeholder = root->findChild<QQuickItem*>("placeholder");
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isVisible());

    ASSERT_TRUE(pumpUntil([&] { return root->property("ready").toBool(); }));

    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_TRUE(cache().IsCached(address));
}

}  // namespace
