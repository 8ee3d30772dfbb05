#pragma once

#include "engine/AppService.h"
#include "engine/Task.h"

#include <QObject>
#include <QString>

namespace tavu::accounts {

// The short message over the screen ("toast"): one at a time, at the top,
// centre or bottom, removed after 3, 2 or 1 s of game time. The screen draws
// `message` where `position` says while `shown`. An app-wide service.
class SSTools : public engine::AppService<SSTools> {
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString position READ positionName NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
public:
    enum class Position { top, center, bottom };
    enum class Time { threeSecond, twoSecond, oneSecond };

    explicit SSTools(QObject* parent = nullptr);
    static SSTools* Instance();

    static void ShowMessage(const QString& text, Position position, Time time);

    QString message() const { return message_; }
    QString positionName() const;
    bool shown() const { return shown_; }

signals:
    void changed();

private:
    engine::Task HideAfter(double seconds, unsigned generation);

    QString message_;
    Position position_ = Position::bottom;
    bool shown_ = false;
    unsigned generation_ = 0;
};

}  // namespace tavu::accounts
