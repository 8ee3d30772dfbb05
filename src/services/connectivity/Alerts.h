#pragma once

#include "engine/AppService.h"

#include <QList>
#include <QObject>
#include <QString>

namespace tavu {

// One alert on screen: a copy of an alert template. QML draws it from
// `templateName` (common/Alerts.qml) and forwards its buttons here.
class AlertController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString templateName READ templateName CONSTANT)
public:
    explicit AlertController(QString templateName, QObject* parent = nullptr);

    QString templateName() const { return templateName_; }

    // Removes the alert (its close button).
    Q_INVOKABLE void close();

signals:
    void closed();

private:
    QString templateName_;
    bool closed_ = false;
};

// The no-connection alert: the close button and any touch remove it.
class NoConnectionAlert : public AlertController {
    Q_OBJECT
public:
    explicit NoConnectionAlert(QObject* parent = nullptr);
    // A touch anywhere on the alert.
    Q_INVOKABLE void touched() { close(); }
};

// The alerts shown over the screens, and the built-in templates. A flow
// decides that an alert is due and calls Show; the window's Alerts host draws
// every alert of `shown`, newest on top. Opening another screen removes them
// (they belong to the screen that showed them). One object for the run.
class Alerts : public engine::AppService<Alerts> {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> shown READ shown NOTIFY shownChanged)
public:
    static constexpr const char* NO_CONNECTION_ALERT = "UI_No_Internet_Alert";
    static constexpr const char* NO_ENOUGH_COINS = "UI_No_Enough_Coins";
    static constexpr const char* NO_ENOUGH_CASH = "UI_No_Enough_Cash";  // the store's cash prices
    static constexpr const char* UPDATE_ALERT = "UI_Update_Alert";

    explicit Alerts(QObject* parent = nullptr);

    // The running host; a new one when there is none (needs a current engine).
    static Alerts* Instance();

    // Shows a copy of the template and returns it (owned by the host until
    // closed). The update alert reads the cached settings; an unknown
    // template name shows nothing and gives nullptr.
    static AlertController* Show(const QString& templateName);

    QList<QObject*> shown() const;
    // Alerts of one template currently shown.
    int count(const QString& templateName) const;
    void closeAll();

signals:
    void shownChanged();

private:
    AlertController* add(AlertController* alert);

    QList<AlertController*> alerts_;
};

}  // namespace tavu
