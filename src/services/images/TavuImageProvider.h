#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

namespace tavu {

// The image loader of the QML screens: serves "image://tavucache/<address>"
// from ImageManager's cache, downloading the picture into the cache first
// when it is not there (one transfer per address, shared with ImageManager's
// own downloads). The address is percent-encoded (encodeURIComponent in QML);
// a cache sub-folder such as "thumbnails/" may come before it:
// "image://tavucache/thumbnails/<address>". A failed download gives an error
// to the Image (status Image.Error), so its placeholder stays.
//
// Install once on the QML engine: engine.addImageProvider(TavuImageProvider::ID, new TavuImageProvider).
class TavuImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr const char* ID = "tavucache";

    // The source for an Image showing `address`, cached in `subFolder` of the
    // cache folder (empty: the cache folder itself).
    static QUrl sourceFor(const QString& address, const QString& subFolder = {});
    // The address and sub-folder an image id names (the inverse of sourceFor).
    struct Request {
        QString address;
        QString subFolder;
    };
    static Request parseId(const QString& id);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

}  // namespace tavu
