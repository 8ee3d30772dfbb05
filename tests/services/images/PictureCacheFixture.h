#pragma once

// Shared by the picture-cache, image-loader and catalogue tests: an engine,
// a fresh cache folder, an in-memory preference store and a loopback server
// that serves pictures.

#include "services/images/ImageManager.h"
#include "shell/store/SaveLoadData.h"
#include "support/LoopbackHttpServer.h"

#include "engine/Engine.h"
#include "platform/prefs/MemoryPreferenceStore.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tavu::testing {

// Encoded bytes of a plain picture ("PNG" or "JPEG").
inline QByteArray pictureBytes(int width, int height, QColor color, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class PictureCacheFixture : public ::testing::Test {
protected:
    PictureCacheFixture() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), "test-device") {
        ImageManager::SetBasePath(folder_.path() + "/images");
        ImageManager::setHttpClient(nullptr);
    }

    // Frames and network events until `done` holds (at most five seconds).
    template <class Pred>
    bool pumpUntil(Pred done) {
        QElapsedTimer guard;
        guard.start();
        while (!done() && guard.elapsed() < 5000) {
            QEventLoop().processEvents(QEventLoop::AllEvents, 10);
            engine_.advance(1.0 / 60.0);
        }
        return done();
    }
    // Lets pending network answers and frames run out (for "nothing more happens").
    void settle(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            QEventLoop().processEvents(QEventLoop::AllEvents, 5);
            engine_.advance(1.0 / 60.0);
        }
    }

    // Serves a picture (or any bytes) at `path` and returns its address.
    QString servePicture(const QString& path, QByteArray bytes, int status = 200) {
        server_.serve(path, {status, std::move(bytes), "image/png"});
        return server_.url(path).toString();
    }

    ImageManager& cache() { return *ImageManager::Instance(); }
    QStringList cacheFiles(const QString& sub = {}) const {
        return QDir(ImageManager::BasePath() + sub).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir folder_;
    ScopedPreferenceStore store_;
    engine::Engine engine_;
    LoopbackHttpServer server_;
};

}  // namespace tavu::testing
