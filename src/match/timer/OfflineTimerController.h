#pragma once
// The two-person stopwatch: how long each player took over his last turn.
// One instance while the two-person screen lives.

#include "engine/Component.h"

#include <QObject>
#include <QString>

namespace tavu::match {

class OfflineTimerController : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(QString timerCounter MEMBER timerCounter NOTIFY changed)
    Q_PROPERTY(QString player1Time MEMBER player1Time NOTIFY changed)
    Q_PROPERTY(QString player2Time MEMBER player2Time NOTIFY changed)
    Q_PROPERTY(bool timerCounterVisible MEMBER timerCounterVisible NOTIFY changed)
    Q_PROPERTY(bool player1TimeVisible MEMBER player1TimeVisible NOTIFY changed)
    Q_PROPERTY(bool player2TimeVisible MEMBER player2TimeVisible NOTIFY changed)
public:
    explicit OfflineTimerController(QObject* parent = nullptr);
    ~OfflineTimerController() override;

    static OfflineTimerController* instance() { return instance_; }

    // The local store keys of the two players' last turns.
    static constexpr const char* kPlayer1TimeKey = "player1Time";
    static constexpr const char* kPlayer2TimeKey = "player2Time";

    QString timerCounter = QStringLiteral("00:00");
    QString player1Time = QStringLiteral("00:00");
    QString player2Time = QStringLiteral("00:00");
    bool timerCounterVisible = false, player1TimeVisible = false, player2TimeVisible = false;
    double timePlaying = 0;  // whole seconds of the running turn
    bool timerGoing = false;
    double startTime = 0;
    double elapsedTime = 0;
    bool isLoaded = false;

    void start() override;
    void update(double deltaTime) override;

    void BeginTimer();
    void EndTimer();
    // Saves and shows the time of the player who has just moved.
    void SetPlayer1Time();
    void SetPlayer2Time();

    // "mm:ss" of whole seconds.
    static QString Format(double seconds);

signals:
    void changed();

private:
    void saveTime(const char* key, QString& shown, bool& shownVisible);
    inline static OfflineTimerController* instance_ = nullptr;
};

}  // namespace tavu::match
