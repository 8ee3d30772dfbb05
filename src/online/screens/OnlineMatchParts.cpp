/*
 * Shows the result of an online match and settles whether a rematch takes place. OnlineGameDetails
 * copies the city and coin totals from GameManager for display. SetPlayerReward starts the
 * play-again countdown and, if the opponent can pay, a wait for their answer; PlayAgainClick ends
 * that countdown and starts a wait for the remote opponent or the CPU, depending on the mode.
 * These tasks overlap and share isPlayAgainClicked, isPlayable, cancelBtn and the set returned by
 * panel(), so a change to one of these flags affects the others' loops or display.
 */
#include "online/screens/OnlineMatchParts.h"

#include "engine/Engine.h"
#include "online/GameManager.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/startup/SCENE_CONSTANTS.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRematch, "tavu.online.rematch")

namespace tavu::online {

namespace {

QString Challenged() {
    return match::Localised("CHALLENGED", QStringLiteral("Challenged"));
}
QString OutOfCoins() {
    return match::Localised("OUT_OF_COINS", QStringLiteral("Out of Coins"));
}
QString CantPlay() {
    return match::Localised("CANT_PLAY", QStringLiteral("Can't Play"));
}

}  // namespace

// --- OnlineGameDetails ---

OnlineGameDetails::OnlineGameDetails(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("OnlineGameDetails"));
    Fill();
}

void OnlineGameDetails::Fill() {
    GameManager* manager = GameManager::Instance();
    city = manager->selectedCity;
    const auto user = manager->loggedUser();
    player1TotalCoinsTxt = QString::number(user ? user->coins : 0);
    player2TotalCoinsTxt = QString::number(manager->opponentUser ? manager->opponentUser->coins : 0);
    const int id = city ? city->id : 0;
    const QUrl picture = CITY_ASSETS::GetMyCity(id);
    // Without a city picture for this id, the default one is used. With no city chosen, the id is
    // 0 and the prize shows as 0.
    casinoImage = (picture.isEmpty() ? CITY_ASSETS::GetMyDefaultCity(id) : picture).toString();
    winAmtText = QString::number(city ? city->winAmt : 0);
    emit changed();
}

// --- RematchOps ---

void RematchOps::WaitingForPlayerReady() {
    GameManager::Instance()->WaitingForPlayerReady();
}
void RematchOps::WaitingForOpponentReady() {
    GameManager::Instance()->WaitingForOpponentReady();
}
bool RematchOps::IfPlayersAreReady() {
    return GameManager::Instance()->IfPlayersAreReady();
}
void RematchOps::PlayersReadyRestartOnlineGame() {
    GameManager::Instance()->PlayersReadyRestartOnlineGame();
}
void RematchOps::CancelRestartOnlineGame() {
    GameManager::Instance()->CancelRestartOnlineGame();
}

// --- OnlineWinnerScript ---

OnlineWinnerScript::OnlineWinnerScript(QObject* parent)
    : Component(parent), set_1(new RematchSet(this)), set_2(new RematchSet(this)) {
    setObjectName(QStringLiteral("OnlineWinnerScript"));
    set_1->timerText = set_2->timerText = Clock(playAgainCountdownTimer);
    match::GameSession::instance().onlineResult = this;
}

OnlineWinnerScript::~OnlineWinnerScript() {
    auto& session = match::GameSession::instance();
    // Another instance may have registered itself since, and its entry must not be wiped by the
    // end of this one.
    if (session.onlineResult == this)
        session.onlineResult = nullptr;
}

// The mode held by GameManager takes precedence; the session's mode counts only while that one is
// empty.
std::string OnlineWinnerScript::mode() const {
    const std::string& own = GameManager::Instance()->gameMode;
    return own.empty() ? match::GameSession::instance().gameMode : own;
}

void OnlineWinnerScript::Begin() {
    // A second countdown would decrement the same playAgainCountdownTimer and make the clock run
    // twice as fast.
    if (begun_)
        return;
    begun_ = true;
    startTask(CountdownForPlayAgain());
}

void OnlineWinnerScript::SetPlayerReward(bool isP1IsWinner) {
    isP1Winner = isP1IsWinner;
    Begin();
    // The prizes the match has just fixed.
    const auto& session = match::GameSession::instance();
    if (isP1Winner)
        player1WinPrizeText = QString::number(session.player1WinPrize);
    else
        player2WinPrizeText = QString::number(session.player2WinPrize);
    emit changed();
    // An opponent who cannot pay is not waited for here; PlayAgainClick later clears isPlayable
    // for the same reason.
    if (OpponentHasEnoughCoins()) {
        qCInfo(lcRematch) << "OpponentHasEnoughCoins";
        ops_->WaitingForOpponentReady();
        startTask(WaitForOpponentReady());
    }
}

engine::Task OnlineWinnerScript::CountdownForPlayAgain() {
    while (!isPlayAgainClicked) {
        panel().timerText = Clock(playAgainCountdownTimer);
        emit panel().changed();
        co_await engine::WaitSeconds{1.0};
        --playAgainCountdownTimer;
        // The click can come during the one-second sleep, so the flag is tested again. Otherwise
        // the clock could vanish under the join wait that has just taken it over. Starting from 2,
        // the panel shows 2, 1 and 0, and the offer goes one second after the 0.
        if (playAgainCountdownTimer < 0 && !isPlayAgainClicked) {
            panel().playAgain = false;
            panel().timerVisible = false;
            emit panel().changed();
            co_return;
        }
    }
}

engine::Task OnlineWinnerScript::WaitForOpponentReady() {
    GameManager* manager = GameManager::Instance();
    int counter = kPlayAgainSeconds;
    panel().timerText = Clock(counter);
    emit panel().changed();
    // The flags are polled once a second, so a change is noticed up to a second late. The loop
    // leaves timerText alone, because the countdown or a join wait is writing it meanwhile.
    while (counter >= 0 && !manager->isOpponentReadyForPlayAgain && isPlayable) {
        co_await engine::WaitSeconds{1.0};
        --counter;
    }
    RematchSet& set = panel();
    // Reached by time running out or by isPlayable being cleared; both count as a refusal.
    if (!manager->isOpponentReadyForPlayAgain) {
        ops_->CancelRestartOnlineGame();
        set.p2Challenged = CantPlay();
        // Brings back the way out that PlayAgainClick takes away.
        cancelBtn = true;
    } else if (set.p2Challenged.isEmpty()) {
        set.p2Challenged = Challenged();
    }
    set.p2ChallengedVisible = true;
    emit set.changed();
    emit changed();
}

void OnlineWinnerScript::PlayAgainClick() {
    qCInfo(lcRematch).noquote() << "PlayAgainClick => " + QString::fromLatin1(isPlayAgainClicked ? "True" : "False");
    if (isPlayAgainClicked)
        return;
    isPlayAgainClicked = true;
    set_1->playAgainInteractable = set_2->playAgainInteractable = false;
    emit set_1->changed();
    emit set_2->changed();
    // No leaving while an answer is pending. The join waits restore the button when they end
    // without a rematch.
    cancelBtn = false;

    RematchSet& set = panel();
    if (PlayerHasEnoughCoins()) {
        const std::string m = mode();
        if (m == CONSTANTS::GM_ONLINE) {
            qCInfo(lcRematch) << "PlayAgainClick PlayerHasEnoughCoins GM_ONLINE";
            ops_->WaitingForPlayerReady();
            startTask(WaitForOpponentToJoin());
        } else if (m == CONSTANTS::GM_ONLINE_CPU) {
            startTask(WaitForCPUToJoin());
        }
        set.p1Challenged = Challenged();
        set.p1ChallengedVisible = true;
    } else {
        qCInfo(lcRematch) << "PlayAgainClick Player has not enough coins to play again";
        // Also makes a running WaitForOpponentReady leave its loop at the next check and cancel
        // the rematch.
        isPlayable = false;
        set.p1Challenged = OutOfCoins();
        set.p2Challenged = CantPlay();
        set.p1ChallengedVisible = set.p2ChallengedVisible = true;
        // The offer is over for this player: the way out comes back.
        cancelBtn = true;
    }
    // Waits already started see this at their next check and stop early instead of counting down
    // to the end.
    if (!OpponentHasEnoughCoins())
        isPlayable = false;
    emit set.changed();
    emit changed();
}

engine::Task OnlineWinnerScript::WaitForOpponentToJoin() {
    int counter = kPlayAgainSeconds;
    panel().timerText = Clock(counter);
    emit panel().changed();
    while (counter >= 0 && !ops_->IfPlayersAreReady() && isPlayable) {
        panel().timerText = Clock(counter);
        emit panel().changed();
        co_await engine::WaitSeconds{1.0};
        --counter;
    }
    RematchSet& set = panel();
    // Read again because the count may run out just as the opponent gets ready in the last second;
    // the loop does not ask once the counter is below 0. The stored result keeps the panel texts
    // and the restart below in agreement.
    const bool ready = ops_->IfPlayersAreReady();
    if (OpponentHasEnoughCoins()) {
        if (!ready) {
            ops_->CancelRestartOnlineGame();
            set.p2Challenged = CantPlay();
            cancelBtn = true;
        } else if (set.p2Challenged.isEmpty()) {
            set.p2Challenged = Challenged();
        }
    } else {
        // Gives the lack of coins as the reason, where the branch above reports a missing answer.
        set.p2Challenged = OutOfCoins();
        cancelBtn = true;
    }
    set.p2ChallengedVisible = true;
    if (!ready)
        set.timerVisible = false;  // the offer is over: no clock left to watch
    emit set.changed();
    emit changed();
    // Comes last, so the panel is updated and its signals are sent before the restart begins.
    if (ready)
        ops_->PlayersReadyRestartOnlineGame();
}

// Redraws the clock each second until the count ends, isMatchReadyForPlayAgain is set or
// isPlayable is cleared. Each of these exits closes the offer on the panel, and this task starts
// no rematch itself.
engine::Task OnlineWinnerScript::WaitForCPUToJoin() {
    GameManager* manager = GameManager::Instance();
    int counter = kCPUJoinSeconds;
    panel().timerText = Clock(counter);
    emit panel().changed();
    while (counter >= 0 && !manager->isMatchReadyForPlayAgain && isPlayable) {
        panel().timerText = Clock(counter);
        emit panel().changed();
        co_await engine::WaitSeconds{1.0};
        --counter;
    }
    RematchSet& set = panel();
    set.p2Challenged = CantPlay();
    set.p2ChallengedVisible = true;
    set.timerVisible = false;  // the offer is over: no clock left to watch
    cancelBtn = true;
    emit set.changed();
    emit changed();
}

void OnlineWinnerScript::BackBtnClicked() {
    ops_->CancelRestartOnlineGame();
}

bool OnlineWinnerScript::PlayerHasEnoughCoins() const {
    GameManager* manager = GameManager::Instance();
    const auto user = manager->loggedUser();
    const std::int64_t coins = user ? user->coins : 0;
    const std::int64_t fee = manager->selectedCity ? manager->selectedCity->entryAmt : 0;
    qCInfo(lcRematch).noquote() << "PlayerHasEnoughCoins coins => " + QString::number(coins);
    qCInfo(lcRematch).noquote() << "PlayerHasEnoughCoins city entryAmt => " + QString::number(fee);
    // Having exactly the fee is enough: 600 coins pay a fee of 600. Without a chosen city the fee
    // is 0, yet a missing user still fails.
    return user && coins >= fee;
}

bool OnlineWinnerScript::OpponentHasEnoughCoins() const {
    GameManager* manager = GameManager::Instance();
    const std::int64_t coins = manager->opponentUser ? manager->opponentUser->coins : 0;
    const std::int64_t fee = manager->selectedCity ? manager->selectedCity->entryAmt : 0;
    qCInfo(lcRematch).noquote() << "OpponentHasEnoughCoins coins => " + QString::number(coins);
    qCInfo(lcRematch).noquote() << "OpponentHasEnoughCoins city entryAmt => " + QString::number(fee);
    // The opponent must be present as well, or the default of 0 coins would pass against a fee of
    // 0.
    return manager->opponentUser && coins >= fee;
}

// --- OnlineMatchParts ---

OnlineMatchParts::OnlineMatchParts(QObject* parent)
    : QObject(parent), details(new OnlineGameDetails(this)), winner(new OnlineWinnerScript(this)) {}

void InstallOnlineMatchParts() {
    // Only a factory is stored here; the parts are made when it is called. As children of the
    // screen they are destroyed with it, and the winner script then removes itself from the
    // session.
    match::GameSession::instance().onlineScreenParts = [](QObject* screen) -> QObject* {
        return new OnlineMatchParts(screen);
    };
}

}  // namespace tavu::online
