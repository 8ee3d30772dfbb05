#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace tavu::engine {
class ScreenManager;
}

namespace tavu::app {

// What the window's QML reaches of the C++ side: the screens, the app's
// version and the profile in use. Registered as the QML singleton `App`.
class AppBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(QObject* screens READ screens CONSTANT)
    Q_PROPERTY(QObject* alerts READ alerts CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString profile READ profile CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
public:
    AppBridge(engine::ScreenManager* screens, QString profile, QString fontFamily, QObject* parent = nullptr);
    ~AppBridge() override;

    static AppBridge* create(QQmlEngine*, QJSEngine*);

    QObject* screens() const;
    QObject* alerts() const;
    QString version() const;
    QString profile() const { return profile_; }
    QString fontFamily() const { return fontFamily_; }

    // The back key (Android back, Escape on a desktop), forwarded by the window.
    Q_INVOKABLE void backPressed();
    // The button click sound (obeys the vibration switch).
    Q_INVOKABLE void playClick();

signals:
    void backRequested();

private:
    engine::ScreenManager* screens_;
    QString profile_;
    QString fontFamily_;
};

}  // namespace tavu::app
