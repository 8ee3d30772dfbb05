#pragma once
// What outlives one match screen and what a match reads when it starts: the
// mode and difficulty, both sides' names, beads and avatars, the selected
// city, the local and opponent records, the prizes of the last online match,
// and the outside services a match talks to (the opponent's messages, the
// tournament, the wallet). The game manager of the online play fills the
// online parts; until then the local defaults below stand in.

#include "rules/board.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavu::cpu {
class RandomSource;
}

namespace tavu::match {

// The city an online match is played in (only what the match reads).
struct City {
    std::string cityId;
    std::int64_t entryAmt = 0;
    std::int64_t penaltyAmt = 0;
};

// One in-match message as the match reads it: who sent it and the move,
// already in this device's orientation.
struct MessageData {
    std::string turnMsg;
    int from = -1;
    int to = -1;
};

// A user or player record as far as the match screen shows it.
struct MatchUser {
    std::string id;
    QString name;
    std::int64_t coins = 0;
    int avaterId = -1;
};

// The receiver of an online opponent's messages, in slot order.
class IOnlineCallBack {
public:
    virtual ~IOnlineCallBack() = default;
    virtual void OnPlayerMoveCallback(const MessageData& messageData) = 0;
    virtual void OnPlayerTurnCallback(const std::string& turnMsg) = 0;
    virtual void OnOpponentSkippedCallback() = 0;
};

// The game manager's in-match messaging (filled by the online play).
class IGameMessaging {
public:
    virtual ~IGameMessaging() = default;
    // From now on the opponent's messages go to `receiver`.
    virtual void GetGameMessageListener(IOnlineCallBack* receiver) = 0;
    virtual void RemoveGetGameMessageListener() = 0;
    // `move` is in this device's orientation; the messaging mirrors it.
    virtual void SendMoveMessage(Beed move) = 0;
    virtual void SendTimerCompleteSkipMsg() = 0;
    virtual void OpponentLeftTheMatch() = 0;
    // The local player leaves the match from its menu.
    virtual void OnlineGameQuit() = 0;
};

// The online result panel's rematch offer (filled by the online play): the
// result screen hands it the outcome when it shows an online result.
class IOnlineResult {
public:
    virtual ~IOnlineResult() = default;
    virtual void SetPlayerReward(bool isP1IsWinner) = 0;
};

// The current tournament, as a tournament match needs it.
class ITournamentManager {
public:
    virtual ~ITournamentManager() = default;
    // A current tournament and a current progress record are held.
    virtual bool HasCurrentTournament() const = 0;
    virtual void SaveTournamentGame(bool isWon) = 0;
    // The match just played completed the tournament with a win and its
    // prize has not been paid.
    virtual bool IsTournamentWon() const = 0;
    virtual std::int64_t winPrize() const = 0;
    // Pays the due prize into the account at once, once; the prize paid, 0
    // when none was due.
    virtual std::int64_t ClaimTournamentPrize() = 0;
};

// The player's coin balance. Writes are absolute values.
class IWallet {
public:
    virtual ~IWallet() = default;
    virtual bool HasLoggedUser() const = 0;
    // The balance held in the device's copy of the user record.
    virtual std::int64_t HeldCoins() const = 0;
    virtual void SetCoins(std::int64_t coins) = 0;
};

// The balance kept in the local store (key SHA_PREF::COINS) until accounts
// and the database hold it.
class LocalWallet final : public IWallet {
public:
    bool HasLoggedUser() const override { return true; }
    std::int64_t HeldCoins() const override;
    void SetCoins(std::int64_t coins) override;
};

class GameSession {
public:
    static GameSession& instance();

    // Back to the state of a fresh start (tests, tools).
    void reset();

    std::string gameMode;
    std::string gameModeDifficulty = "easy";
    QString player1Name = QStringLiteral("Player 1");
    QString player2Name = QStringLiteral("Player 2");
    int player1Beed = -1;
    int player2Beed = -1;
    int player1Avatar = -1;
    int player2Avatar = -1;
    City selectedCity;
    std::string playerId;  // the local player's id in online play
    MatchUser loggedUser;
    MatchUser opponentUser;
    MatchUser opponentPlayer;
    std::int64_t player1WinPrize = 0;
    std::int64_t player2WinPrize = 0;

    // Outside services; null when none is available.
    IGameMessaging* messaging = nullptr;
    ITournamentManager* tournament = nullptr;
    // The rematch offer of the online match screen now showing; null when none.
    IOnlineResult* onlineResult = nullptr;
    // Makes the online parts of an online match screen (its header and
    // rematch offer), children of `matchScreen`; empty: none.
    std::function<QObject*(QObject* matchScreen)> onlineScreenParts;
    IWallet* wallet();
    void setWallet(IWallet* wallet) { wallet_ = wallet; }

    // The draws of the next match screens; null: each screen seeds its own
    // from the clock.
    cpu::RandomSource* random = nullptr;
    // Whole seconds of the phone's clock (the absence check of online play).
    std::function<std::int64_t()> wallClockSeconds;
    std::int64_t nowSeconds() const;

private:
    GameSession() = default;
    LocalWallet localWallet_;
    IWallet* wallet_ = nullptr;
};

// The localised text for `key`, or `fallback` when none is loaded.
QString Localised(const char* key, const QString& fallback);

// Names shown on the match screen and the toss cards: the first 10 characters.
QString CutName(const QString& name);

}  // namespace tavu::match
