#pragma once
// The app-wide game manager of online play: the search for a stranger in the
// chosen city (the join-or-pair transaction on the city's waiting list, the
// retry timer, the waiting clock and the computer substitute), the pairing
// handshake (room, channels, acknowledgements), the in-match messages, the
// clean-up at the end of a match and the rematch. It fills the match session
// (names, beads, city, both records) before it loads an online match screen,
// and is the session's messaging.
//
// Everything runs on the Qt main thread: database callbacks and transaction
// handlers arrive there. Timed steps are engine tasks owned by the manager,
// so tests drive them with the engine's test clock.

#include "cpu/random_source.h"
#include "engine/AppService.h"
#include "match/session/GameSession.h"
#include "online/records/Records.h"
#include "platform/rtdb/Database.h"
#include "shell/settings/Settings.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavu::online {

// The waiting text and the cancel button of the matchmaking panel, written by
// the waiting clock. One for the run; the panel binds to it.
class OnlineWaitingTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString timerText READ timerText NOTIFY changed)
    Q_PROPERTY(bool cancelButton READ cancelButton NOTIFY changed)
public:
    static OnlineWaitingTimer* Instance();

    QString timerText() const { return timerText_; }
    bool cancelButton() const { return cancelButton_; }
    void setTimerText(const QString& text);
    void setCancelButton(bool shown);

signals:
    void changed();

private:
    using QObject::QObject;
    QString timerText_;
    bool cancelButton_ = false;
};

class GameManager : public engine::AppService<GameManager>, public match::IGameMessaging {
    Q_OBJECT
    Q_PROPERTY(int waitingTime READ waitingTimeValue NOTIFY changed)
    Q_PROPERTY(bool opponentFound READ opponentFound NOTIFY changed)
public:
    static constexpr int PLAYER_MATCH_STATE_IDLE = 0;
    static constexpr int PLAYER_MATCH_STATE_ABORT = -1;
    static constexpr int PLAYER_MATCH_STATE_ADDED_TO_WAITING_ROOM = 1;
    static constexpr int PLAYER_MATCH_STATE_FOUND_OPPONENT = 2;

    static constexpr int kWaitingClockSeconds = 46;
    static constexpr int kMaxRetryTimers = 5;
    static constexpr int kAckChecks = 10;
    // A waiting entry older than this (by its entryTime) is dropped as stale.
    static constexpr std::int64_t kStaleEntrySeconds = 600;
    static constexpr const char* kDummyPlayer = "-100";

    explicit GameManager(QObject* parent = nullptr);
    ~GameManager() override;

    // The running manager; a new one (kept for the run) when there is none.
    // Needs a current engine.
    static GameManager* Instance();

    // The root of the database tree of the run.
    rtdb::DatabaseReference reference() const { return root(); }

    // ---- Fields, in the order of the game's design ---------------------------
    rtdb::DatabaseReference databaseReference;  // the database root
    rtdb::DatabaseReference myReference;        // the node of the listener added last
    // The own account: the device's copy of the user record, always current
    // (the wallet updates it on every balance change).
    std::optional<User> loggedUser() const;
    std::optional<User> opponentUser;
    std::optional<Player> player;
    std::optional<Player> opponentPlayer;
    int waitingTime = 0;
    bool _waitingTimerEnabled = true;
    NullableString gameRoomID;
    std::string masterPlayerID;
    match::IOnlineCallBack* onlineCallBack = nullptr;
    std::optional<City> selectedCity;
    std::string waitingRoomName;
    bool isGameReady = false;
    std::string gameMode;
    bool isInWaitingRoom = false;
    bool isWaitingChanged = false;
    bool isPlayerReadyForPlayAgain = false;
    bool isOpponentReadyForPlayAgain = false;
    bool isMatchReadyForPlayAgain = false;
    bool isOpponentLeft = false;
    bool isOpponent_ACK_Received = false;
    bool isOnlineGameAvailable = false;
    QString player1Name = QStringLiteral("Player 1");
    QString player2Name = QStringLiteral("Player 2");
    int player1Beed = -1;
    int player2Beed = -1;
    int player1Avatar = -1;
    int player2Avatar = -1;
    std::string gameModeDifficulty;
    std::int64_t player1WinPrize = 0;
    std::int64_t player2WinPrize = 0;
    int runPeriodicTime = 3;
    bool isPeriodicTimerRunning = false;
    int mPlayerMatchState = PLAYER_MATCH_STATE_IDLE;
    int periodicTimerCount = 0;

    // ---- Search --------------------------------------------------------------
    // Starts a search in `selectedCity`.
    void StartOnlineGameInit();
    void PlayerCancelledSearch();
    void SetVariablesToDefault();
    void SetPlayerDetails();
    void CheckForPlayersInWaitingRoomOrAddToWaitingRoom();
    void RunPeriodicTimerRequest();
    void IsWaitingChanged();
    void IsWaitingCancel();
    void RemovePlayerInstanceFromWaitingRoom();
    void StartGameWithCPU();
    void GetPlayer1Name(const QString& name) { player1Name = name; }
    void GetPlayer2Name(const QString& name) { player2Name = name; }
    std::optional<Settings> GetSettings() const { return GetCachedSettings(); }
    // The balance on the server becomes the device copy's coins less, or
    // plus, `amount` (the wallet of the match session writes it).
    void WithdrawAmountFromPlayer(std::int64_t amount) { RewardAmountToPlayer(-amount); }
    void RewardAmountToPlayer(std::int64_t amount);

    // ---- Handshake -----------------------------------------------------------
    void CreateGameRoom();
    void CreateGameMessageRoom();
    void GetGameRoomCreated_ACK();
    void RemoveGameRoomCreated_ACK();
    void WaitingUntilRoomCreates();
    void GetGameMessage_ACK();
    void SendGameMessage_ACK();
    void RemovePlayerInstanceMatchedOpponent();
    void GetOpponentDetails();
    void SetOpponentDetails();

    // ---- Messages ------------------------------------------------------------
    // Appends `message` to the channel of `playerID` (own id when empty).
    void SendGameMessage(MessageData message, const std::string& playerID = {});
    void GetGameMessageListener(match::IOnlineCallBack* receiver) override;
    void RemoveGetGameMessageListener() override;
    void SendMoveMessage(match::Beed move) override;
    void SendTimerCompleteSkipMsg() override;
    // The in-match quit's yes button.
    void OnlineGameQuit() override;

    // ---- End and rematch -----------------------------------------------------
    void OpponentLeftTheMatch() override;
    void WaitingForPlayerReady();
    void WaitingForOpponentReady();
    bool IfPlayersAreReady() const { return isPlayerReadyForPlayAgain && isOpponentReadyForPlayAgain; }
    void PlayersReadyRestartOnlineGame();
    void CancelRestartOnlineGame();

    // The draws of the search (the substitute moment, retry waits, the first
    // mover, beads); null: a clock-seeded source of the manager's own.
    void setRandom(cpu::RandomSource* random) { random_ = random; }
    // Loads a screen by name ("OnlineScene", "OnlineCPUScene"); the default
    // asks the engine's screen manager.
    void setSceneLoader(std::function<void(const QString&)> loader) { sceneLoader_ = std::move(loader); }

    // The search's moment for the substitute, once drawn (remaining seconds).
    int substituteMoment() const { return substituteMoment_; }
    int waitingTimeValue() const { return waitingTime; }
    bool opponentFound() const { return opponentUser.has_value(); }

    // Pure decisions of the join-or-pair transaction, exposed for the tests.
    struct JoinDecision {
        int state = PLAYER_MATCH_STATE_ABORT;
        bool retry = false;
        std::optional<nlohmann::json> newList;  // the list to commit
        std::optional<Player> opponent;         // paired entry (with the bead to draw it with)
        Player self;                            // own record after the decision
    };

signals:
    void changed();
    // The search ended without a match starting (cancel).
    void searchStopped();
    // A match screen is about to load for "online" or "onlinecpu".
    void matchStarting(const QString& mode);
    // An in-match message of `type` was handed to the database / came from
    // the opponent's channel (for tools that measure delivery).
    void messageSent(int type);
    void messageReceived(int type);

private:
    struct Attempt;
    engine::Task WaitingRoomTimer();
    engine::Task RunPeriodicTimer();
    engine::Task StartCPUGame();
    engine::Task WaitForOpponentAck(int side, bool* confirmed);
    engine::Task WaitingForOpponent_ACK1();
    engine::Task WaitingForOpponent_ACK2();
    engine::Task StartOnlineGame();
    engine::Task PlayersReadyRestartOnlineGameTask();
    void HandlePlayerWaitingChanged(const rtdb::DataSnapshot& child);
    void HandleGameRoomAddedEventListener(const rtdb::DataSnapshot& child);
    void HandleMessageChildAdded_ACK(const rtdb::DataSnapshot& child);
    void HandleMessageChildAdded(const rtdb::DataSnapshot& child);
    void HandlePlayAgainChanged(const rtdb::DataSnapshot& snapshot);
    void completeAttempt(const std::shared_ptr<Attempt>& attempt, rtdb::TransactionOutcome outcome,
                         const rtdb::DatabaseError* error);
    void releaseStranger(const std::string& strangerId, const std::string& roomId);
    void creationFailed();
    void readOpponent(int attemptsLeft);
    void opponentArrived(User user);
    void fillSession(const std::string& mode);
    void loadScene(const QString& name);
    int draw(int minInclusive, int maxExclusive);
    std::string deviceTimestamp() const;
    std::string ownId() const;
    rtdb::DatabaseReference root() const;
    void appendMessage(const rtdb::DatabaseReference& array, const MessageData& message);
    void searchFailedBack();

    cpu::RandomSource* random_ = nullptr;
    std::unique_ptr<cpu::RandomSource> ownRandom_;
    std::function<void(const QString&)> sceneLoader_;
    int substituteMoment_ = 0;
    int searchId_ = 0;  // bumped by every search start, so late events of an old search drop out
    bool substituteStarted_ = false;
    bool matchStarted_ = false;
    rtdb::ListenerHandle waitingListener_;
    rtdb::ListenerHandle roomAckListener_;
    rtdb::ListenerHandle ackListener_;
    rtdb::ListenerHandle messageListener_;
    rtdb::ListenerHandle playAgainListener_;
};

}  // namespace tavu::online
