/*
 * Times turns against the engine clock and keeps each player's last result in the local store.
 * BeginTimer() starts a turn, update() refreshes the shown text, and the SetPlayer methods save
 * the time reached. They must run before the next BeginTimer(), which sets that time back to zero.
 */
#include "match/timer/OfflineTimerController.h"

#include "engine/Engine.h"
#include "shell/store/SaveLoadData.h"

#include <cmath>

namespace tavu::match {

OfflineTimerController::OfflineTimerController(QObject* parent) : Component(parent) {
    setObjectName(QStringLiteral("OfflineTimerController"));
    instance_ = this;
}

OfflineTimerController::~OfflineTimerController() {
    if (instance_ == this)
        instance_ = nullptr;
}

QString OfflineTimerController::Format(double seconds) {
    // Fractions are dropped and negative times become zero: 75.9 gives "01:15". Minutes have no
    // upper limit, so 6000 gives "100:00".
    const long long whole = std::max(0LL, static_cast<long long>(std::floor(seconds)));
    return QStringLiteral("%1:%2")
        .arg(whole / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void OfflineTimerController::start() {
    SaveLoadData::SetString(kPlayer1TimeKey, "00:00");
    SaveLoadData::SetString(kPlayer2TimeKey, "00:00");
    timerCounter = player1Time = player2Time = QStringLiteral("00:00");
    timerCounterVisible = false;
    player1TimeVisible = player2TimeVisible = false;
    emit changed();
}

void OfflineTimerController::update(double) {
    if (!timerGoing)
        return;
    elapsedTime = engine().clock().time() - startTime;
    // The small addition turns a sum such as 2.9999999 into 3 and not 2.
    timePlaying = std::floor(elapsedTime + 1e-6);  // frame times add up with rounding
    const QString shown = Format(timePlaying);
    // Signals only when the text differs, about once a second instead of every frame.
    if (shown != timerCounter) {
        timerCounter = shown;
        emit changed();
    }
}

void OfflineTimerController::BeginTimer() {
    timerCounterVisible = true;
    elapsedTime = 0;
    timePlaying = 0;
    timerCounter = Format(0);
    timerGoing = true;
    isLoaded = true;
    startTime = engine().clock().time();
    emit changed();
}

void OfflineTimerController::EndTimer() {
    // timePlaying is kept, so the turn can still be saved after the stop.
    timerGoing = false;
}

void OfflineTimerController::saveTime(const char* key, QString& shown, bool& shownVisible) {
    // Until the first BeginTimer() there is no turn to save.
    if (!isLoaded)
        return;
    SaveLoadData::SetString(key, Format(timePlaying).toStdString());
    shown = QString::fromStdString(SaveLoadData::GetString(key));
    shownVisible = true;
    emit changed();
}

void OfflineTimerController::SetPlayer1Time() {
    saveTime(kPlayer1TimeKey, player1Time, player1TimeVisible);
}

void OfflineTimerController::SetPlayer2Time() {
    saveTime(kPlayer2TimeKey, player2Time, player2TimeVisible);
}

}  // namespace tavu::match
