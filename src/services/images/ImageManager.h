#pragma once

#include "engine/AppService.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tavu::net {
class IHttpClient;
}

namespace tavu {

// The file cache of downloaded pictures. Each picture is stored under the MD5
// of its address (CreateMD5), exactly as the server sent it, in the cache
// folder inside the profile's data folder. Start-up fills it with every
// catalogue picture; the catalogues read it synchronously. One object for the
// run (an app-wide service).
//
// Downloads go through IHttpClient in the background; completions and file
// writes run on the main thread. Only one transfer per file runs at a time:
// a request for an address already being downloaded joins that download.
// A file is written to a temporary name and renamed, so a cut transfer or a
// crash never leaves a broken picture under the real name. Bytes that are not
// a PNG or JPEG picture are not stored.
class ImageManager : public engine::AppService<ImageManager> {
    Q_OBJECT
public:
    // The cache folder's name inside the data folder.
    static constexpr const char* CACHE_FOLDER_NAME = "images";

    enum class SaveResult { Stored, DownloadFailed, NotAPicture, WriteFailed };

    explicit ImageManager(QObject* parent = nullptr);

    // The running manager; a new one (kept for the run) when there is none.
    // Needs a current engine.
    static ImageManager* Instance();

    // The cache folder, ending with "/". Set once at start from the profile
    // folder (tests use a temporary one); until then the app's data folder.
    static void SetBasePath(const QString& folder);
    static QString BasePath();
    // The HTTP client for downloads; nullptr: the default client.
    static void setHttpClient(net::IHttpClient* client);

    // filePath = base path + sub-path; creates the base folder. For chaining.
    ImageManager* SetPath(const QString& subPath = {});
    QString filePath() const { return filePath_; }

    // Starts the background task that downloads, one after another, the
    // addresses of the list that are not cached yet. Returns at once.
    void DownloadAllImages(const QStringList& addresses);
    void DownloadAllImages(const std::vector<std::string>& addresses);

    // The cached bytes of the address in filePath; empty when not cached.
    QByteArray LoadImage(const QString& address) const;
    // Whether a non-empty file for the address is in `folder` (default filePath).
    bool IsCached(const QString& address, const QString& folder = {}) const;
    // Where the address is (or would be) cached in `folder` (default filePath).
    QString CachedFileFor(const QString& address, const QString& folder = {}) const;

    // The picture in PNG or JPEG bytes; a null image when they are not one.
    static QImage BytesToSprite(const QByteArray& bytes);
    // True when the bytes start like a PNG or JPEG file and decode.
    static bool IsPicture(const QByteArray& bytes);

    // Downloads the address and stores it in filePath; `done` gets true after
    // storing, false after any error.
    void DownloadAndSaveImage(const QString& address, std::function<void(bool)> done = {});
    // The same into `folder` (the image loader's sub-folders) with the exact outcome.
    void DownloadInto(const QString& folder, const QString& address, std::function<void(SaveResult)> done);

    // The cache file name: MD5 of the address as ASCII (other characters
    // become '?'), 32 upper-case hexadecimal digits.
    static QString CreateMD5(const QString& text);

    // Transfers under way (for tests and diagnostics).
    int downloadsInFlight() const { return int(inFlight_.size()); }

signals:
    // A picture was stored in `folder` for `address`.
    void imageStored(const QString& address, const QString& folder);

private:
    engine::Task DownloadMyImages(QStringList addresses);
    void finishDownload(const QString& file, const QString& folder, const QString& address, bool ok,
                        const QString& error, const QByteArray& body);
    QString folderOrDefault(const QString& folder) const { return folder.isEmpty() ? filePath_ : folder; }

    QString filePath_;
    QHash<QString, std::vector<std::function<void(SaveResult)>>> inFlight_;  // by cache file
};

}  // namespace tavu
