#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

namespace tavu::engine {

class Engine;

// The named screens of the game. Exactly one is loaded at a time. Opening a
// screen takes effect at the end of the current frame: the view lets go of
// the previous screen's QML (`source` becomes empty for a moment), its
// controller is destroyed (and with it its components, their tasks and
// tweens), then the new screen's controller is created and its QML is shown.
//
// A screen is a QML file plus a C++ controller object that owns the screen's
// components. The app's window shows `source` and hands it `controller`.
class ScreenManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentName READ currentName NOTIFY screenChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(QObject* controller READ controller NOTIFY screenChanged)
    Q_PROPERTY(bool loadInBackground READ loadInBackground NOTIFY screenChanged)
public:
    using Factory = std::function<QObject*(QObject* parent)>;

    ScreenManager(Engine& engine, QObject* parent = nullptr);
    ~ScreenManager() override;

    // `factory` may be empty for a screen without C++ behaviour.
    void registerScreen(const QString& name, const QUrl& qml, Factory factory = {});
    bool hasScreen(const QString& name) const { return screens_.contains(name); }

    // Unknown names are logged and ignored.
    Q_INVOKABLE void open(const QString& name);
    Q_INVOKABLE void openInBackground(const QString& name);
    Q_INVOKABLE void reload();

    QString currentName() const { return currentName_; }
    QUrl source() const { return source_; }
    QObject* controller() const { return controller_; }
    bool loadInBackground() const { return background_; }
    QString pendingName() const { return pending_; }

    // Called by the engine at the end of each frame.
    void applyPending();

signals:
    void screenChanged(const QString& name);
    void sourceChanged();

private:
    struct Screen {
        QUrl qml;
        Factory factory;
    };
    void request(const QString& name, bool background);

    Engine& engine_;
    QHash<QString, Screen> screens_;
    QString currentName_;
    QUrl source_;
    QPointer<QObject> controller_;
    QString pending_;
    bool pendingBackground_ = false;
    bool background_ = false;
};

}  // namespace tavu::engine
