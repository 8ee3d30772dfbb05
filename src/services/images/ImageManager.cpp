/*
 * Downloads pictures and keeps them as files, with the cache file path serving as the key for both
 * lookups and running transfers. The batch task and the single-picture call both go through
 * DownloadInto, which starts a transfer or joins one, and finishDownload checks the bytes, writes
 * the file and answers the waiting callbacks. The base folder and the HTTP client are
 * process-wide, while the working folder and the table of transfers belong to the manager.
 */
#include "ImageManager.h"

#include "net/HttpClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

Q_LOGGING_CATEGORY(lcImages, "tavu.images")

namespace tavu {

namespace {
// Empty means not chosen yet; BasePath() then fills it on first use.
QString g_basePath;
net::IHttpClient* g_client = nullptr;

QString withSlash(QString folder) {
    // An empty folder stays empty instead of becoming "/", which would name the file system root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

net::IHttpClient& http() {
    return g_client ? *g_client : net::defaultHttpClient();
}
}  // namespace

void ImageManager::SetBasePath(const QString& folder) {
    // A manager that already exists keeps its old filePath_ until SetPath is called again, so the
    // base has to be set before the manager is created.
    g_basePath = withSlash(folder);
}

QString ImageManager::BasePath() {
    if (g_basePath.isEmpty()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        g_basePath = withSlash(data + QLatin1Char('/') + QLatin1String(CACHE_FOLDER_NAME));
    }
    return g_basePath;
}

void ImageManager::setHttpClient(net::IHttpClient* client) {
    g_client = client;
}

ImageManager::ImageManager(QObject* parent) : AppService(parent) {
    if (isDuplicate())
        return;
    setObjectName(QStringLiteral("ImageManager"));
    SetPath();
}

ImageManager* ImageManager::Instance() {
    if (!instance())
        new ImageManager;  // adopted by the engine's services root
    return instance();
}

ImageManager* ImageManager::SetPath(const QString& subPath) {
    const QString base = BasePath();
    // Failure is only logged, and the path is set regardless; later writes then report
    // WriteFailed.
    if (!QDir().mkpath(base))
        qCWarning(lcImages).noquote() << "Cannot create the image cache folder " + base;
    // The sub-path is appended as given; CachedFileFor adds a missing slash when it builds a file
    // name.
    filePath_ = base + subPath;
    return this;
}

QString ImageManager::CreateMD5(const QString& text) {
    QByteArray ascii;
    ascii.reserve(text.size());
    // Works on UTF-16 units, so a character outside the basic plane becomes two question marks.
    // Changing this mapping would change the file names and orphan pictures already cached.
    for (const QChar c : text)
        ascii.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex().toUpper());
}

QString ImageManager::CachedFileFor(const QString& address, const QString& folder) const {
    // The slash is added after the default is chosen, so "thumbs" and "thumbs/" lead to the same
    // file and therefore to the same entry in inFlight_.
    return withSlash(folderOrDefault(folder)) + CreateMD5(address);
}

bool ImageManager::IsCached(const QString& address, const QString& folder) const {
    const QFileInfo info(CachedFileFor(address, folder));
    return info.isFile() && info.size() > 0;
}

QByteArray ImageManager::LoadImage(const QString& address) const {
    QFile file(CachedFileFor(address));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool ImageManager::IsPicture(const QByteArray& bytes) {
    // The explicit length keeps the signature a fixed count of bytes.
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray jpeg("\xff\xd8\xff", 3);
    const char* format = bytes.startsWith(png) ? "PNG" : bytes.startsWith(jpeg) ? "JPEG" : nullptr;
    // The signature alone would accept a truncated header, so the bytes are also decoded, with the
    // format named to match the signature.
    return format && !QImage::fromData(bytes, format).isNull();
}

QImage ImageManager::BytesToSprite(const QByteArray& bytes) {
    if (!IsPicture(bytes))
        return {};
    return QImage::fromData(bytes);
}

void ImageManager::DownloadAllImages(const std::vector<std::string>& addresses) {
    QStringList list;
    list.reserve(qsizetype(addresses.size()));
    for (const auto& a : addresses)
        list.append(QString::fromStdString(a));
    DownloadAllImages(list);
}

void ImageManager::DownloadAllImages(const QStringList& addresses) {
    startTask(DownloadMyImages(addresses));
}

// The list is taken by value because the task goes on after DownloadAllImages has returned, when
// the caller's list may be gone.
engine::Task ImageManager::DownloadMyImages(QStringList addresses) {
    co_await engine::WaitFrames{1};
    // The awaitables are named locals: GCC 12 mishandles temporaries holding
    // state in a co_await inside a loop.
    auto outcome = std::make_shared<std::optional<SaveResult>>();
    // The result is shared rather than held in the task's frame, so a callback still waiting in
    // inFlight_ has somewhere valid to write even if the task has ended.
    const engine::WaitUntil downloaded{[outcome] { return outcome->has_value(); }};
    for (const QString& address : addresses) {
        if (QFileInfo::exists(CachedFileFor(address)))
            continue;
        // Clears the previous picture's result; otherwise the wait below would be satisfied at
        // once by the old value.
        outcome->reset();
        DownloadInto(filePath_, address, [outcome](SaveResult r) { *outcome = r; });
        co_await downloaded;
        // Download errors and unusable pictures do not stop the loop; it moves on to the next
        // address.
        if (**outcome == SaveResult::WriteFailed)
            co_return;  // the disk refuses: the rest waits for the next start
    }
}

void ImageManager::DownloadAndSaveImage(const QString& address, std::function<void(bool)> done) {
    DownloadInto(filePath_, address, [done = std::move(done)](SaveResult r) {
        if (done)
            done(r == SaveResult::Stored);
    });
}

void ImageManager::DownloadInto(const QString& folder, const QString& address,
                                std::function<void(SaveResult)> done) {
    const QString dir = folderOrDefault(folder);
    const QString file = CachedFileFor(address, dir);
    auto waiting = inFlight_.find(file);
    if (waiting != inFlight_.end()) {
        waiting->push_back(std::move(done));  // shares the transfer under way
        return;
    }
    // Registered before the transfer starts, so a second request for the file finds the entry, and
    // finishDownload finds the callback however soon the client answers.
    inFlight_[file].push_back(std::move(done));

    const QUrl url(address);
    const QString scheme = url.scheme();
    // The refusal goes through the event queue and finishDownload, so the entry just added is
    // removed and requests that joined in the meantime are answered too.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Answered after returning, like every download.
        QMetaObject::invokeMethod(
            this,
            [this, file, dir, address] {
                finishDownload(file, dir, address, false, QStringLiteral("not a picture address"), {});
            },
            Qt::QueuedConnection);
        return;
    }
    // The client may answer after the manager is destroyed; the guarded pointer is then null and
    // the answer is dropped.
    QPointer<ImageManager> self(this);
    http().get(url, [self, file, dir, address](const net::HttpResult& r) {
        if (self)
            self->finishDownload(file, dir, address, r.ok, r.error, r.body);
    });
}

void ImageManager::finishDownload(const QString& file, const QString& folder, const QString& address, bool ok,
                                  const QString& error, const QByteArray& body) {
    SaveResult result = SaveResult::Stored;
    if (!ok) {
        qCWarning(lcImages).noquote() << "Error: " + error + " (" + address + ")";
        result = SaveResult::DownloadFailed;
    } else if (!IsPicture(body)) {
        qCWarning(lcImages).noquote() << "Not a PNG or JPEG picture, not stored: " + address;
        result = SaveResult::NotAPicture;
    } else {
        qCInfo(lcImages).noquote() << "DOWNLOADED ICON => " + QFileInfo(file).fileName();
        QDir().mkpath(folder);
        QSaveFile out(file);
        // Evaluated left to right: a short write skips commit(), and the temporary file is
        // discarded when the object goes out of scope, leaving an existing file untouched.
        if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
            qCWarning(lcImages).noquote() << "Cannot write " + file + ": " + out.errorString();
            result = SaveResult::WriteFailed;
        }
    }
    // The entry is removed before anyone is told, so a callback that asks for the same file again
    // starts a new transfer instead of joining a finished one. Taking the list also keeps the loop
    // below independent of changes to inFlight_.
    auto callbacks = inFlight_.take(file);
    if (result == SaveResult::Stored)
        emit imageStored(address, folder);
    for (auto& done : callbacks)
        if (done)
            done(result);
}

}  // namespace tavu
