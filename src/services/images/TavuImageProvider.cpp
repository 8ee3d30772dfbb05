#include "TavuImageProvider.h"

#include "ImageManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QThread>

namespace tavu {

QUrl TavuImageProvider::sourceFor(const QString& address, const QString& subFolder) {
    QString folder = subFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(address));
    return QUrl(QStringLiteral("image://%1/%2%3").arg(QLatin1String(ID), folder, encoded));
}

TavuImageProvider::Request TavuImageProvider::parseId(const QString& id) {
    // The encoded address holds no '/', so the last one ends the sub-folder.
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    Request r;
    r.subFolder = slash < 0 ? QString() : id.left(slash + 1);
    // The engine may hand it partly decoded (non-ASCII letters as themselves).
    r.address = QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8());
    return r;
}

namespace {

// The finished picture or the reason there is none.
struct Outcome {
    QImage image;
    QString error;
};

// The work of one request, on the main thread where the cache and the HTTP
// client live. It reports once through `done` and deletes itself.
class CacheJob : public QObject {
    Q_OBJECT
public:
    CacheJob(TavuImageProvider::Request request, QSize requestedSize)
        : request_(std::move(request)), requestedSize_(requestedSize) {
        moveToThread(QCoreApplication::instance()->thread());
    }

    void begin() {
        QMetaObject::invokeMethod(
            this, [this] { run(); }, Qt::QueuedConnection);
    }

signals:
    void done(const QImage& image, const QString& error);

private:
    void run() {
        ImageManager* cache = ImageManager::Instance();
        const QString folder = cache->filePath() + request_.subFolder;
        if (request_.address.isEmpty()) {
            finish({{}, QStringLiteral("no picture address")});
            return;
        }
        if (Outcome cached = readCached(*cache, folder); !cached.image.isNull()) {
            finish(std::move(cached));
            return;
        }
        cache->DownloadInto(folder, request_.address, [this, folder](ImageManager::SaveResult r) {
            Outcome out;
            if (r == ImageManager::SaveResult::Stored)
                out = readCached(*ImageManager::Instance(), folder);
            if (out.image.isNull())
                out.error = QStringLiteral("the picture could not be downloaded");
            finish(std::move(out));
        });
    }

    Outcome readCached(ImageManager& cache, const QString& folder) const {
        QFile file(cache.CachedFileFor(request_.address, folder));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QImage image = ImageManager::BytesToSprite(file.readAll());
        if (!image.isNull() && requestedSize_.isValid() && !requestedSize_.isEmpty())
            image = image.scaled(requestedSize_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return {std::move(image), {}};
    }

    void finish(Outcome outcome) {
        emit done(outcome.image, outcome.error);
        deleteLater();
    }

    TavuImageProvider::Request request_;
    QSize requestedSize_;
};

// What the QML engine holds. It stays on the engine's loader thread and
// hears from its job through a queued connection, so `finished` is never
// emitted before the engine has connected to it, and a cancelled (deleted)
// response simply stops listening.
class CacheImageResponse : public QQuickImageResponse {
public:
    CacheImageResponse(TavuImageProvider::Request request, QSize requestedSize) {
        auto* job = new CacheJob(std::move(request), requestedSize);
        connect(
            job, &CacheJob::done, this,
            [this](const QImage& image, const QString& error) {
                image_ = image;
                error_ = error;
                emit finished();
            },
            Qt::QueuedConnection);
        job->begin();
    }

    QQuickTextureFactory* textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(image_);
    }
    QString errorString() const override { return error_; }

private:
    QImage image_;
    QString error_;
};

}  // namespace

QQuickImageResponse* TavuImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
    return new CacheImageResponse(parseId(id), requestedSize);
}

}  // namespace tavu

#include "TavuImageProvider.moc"
