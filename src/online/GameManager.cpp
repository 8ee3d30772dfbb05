/*
 * Runs an online match over the realtime database: a per-city waiting list, pairing, an
 * acknowledgement handshake, play messages and the rematch. The pairing device writes the room and
 * both message channels, while the player it found learns of the pairing from its own list entry;
 * if no pairing is confirmed in time, a CPU opponent takes over. searchId_ identifies a search,
 * and its coroutines and callbacks drop out once their copy is outdated. _waitingTimerEnabled,
 * substituteStarted_ and matchStarted_ decide which outcome can still win. StartOnlineGameInit has
 * to run first, because it resets this state and fills player.
 */
#include "GameManager.h"

#include "DatabaseService.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/catalogue/USER_POOL.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOnline, "tavu.online")

namespace tavu::online {

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Null and empty text are treated alike from here on, so a test such as the room id check in
// HandlePlayerWaitingChanged needs only empty().
std::string text(const NullableString& value) {
    return value.value_or(std::string());
}

// A key of an entry read as text, as the list's writers may have stored it
// as a string or a number; an absent key reads as "".
std::string keyText(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    // A number becomes its JSON text, so a stored 1 and a stored "1" compare equal for the
    // callers. Strings are taken out above because dump() would put quotes around them.
    return it->dump();
}

// Gives -1 for text that is not wholly a number: "" and "abc" throw inside stoll, while "12x"
// parses as 12 but uses only two of its three characters. scanList takes a negative time as
// unknown and does not count such an entry as stale.
std::int64_t secondsOf(const std::string& timestamp) {
    try {
        std::size_t used = 0;
        const long long value = std::stoll(timestamp, &used);
        return used == timestamp.size() ? value : -1;
    } catch (...) {
        return -1;
    }
}

// The timestamp is left unset; SendGameMessage and SendGameMessage_ACK stamp it just before the
// write. Messages that are not moves pass -1 for from and to.
MessageData makeMessage(int type, int from, int to, const std::string& turnMsg, const char* desc) {
    MessageData message;
    message.messageType = type;
    message.from = from;
    message.to = to;
    message.message = 0;
    message.turnMsg = turnMsg;
    message.customData = std::string();
    message.desc = std::string(desc);
    return message;
}

void logLine(const QString& line) {
    qCInfo(lcOnline).noquote() << line;
}

// The completion of a transaction that takes this player out of a waiting
// room: only the log says how it went.
rtdb::TransactionCallback logRemovalOutcome(QString operation) {
    // Captures only its text, so it can still run when the manager that started the transaction is
    // gone. Anything but Failed takes the second log line, an abort included.
    return [operation](rtdb::TransactionOutcome outcome, const rtdb::DatabaseError* error,
                       const rtdb::DataSnapshot&) {
        if (outcome == rtdb::TransactionOutcome::Failed)
            logLine(operation + QStringLiteral(" Transactionlock to game failed %1")
                                    .arg(q(error ? error->message : std::string())));
        else
            logLine(operation + QStringLiteral(" starting game immediately"));
    };
}

}  // namespace

// One join-or-pair attempt: its handler's decision, kept for the completion.
struct GameManager::Attempt {
    // Counts runs of the handler rather than failures: the first run sets it to 1, and a further
    // run within the same attempt sees that and aborts.
    int failCount = 0;
    // searchId_ as it was when the attempt began; completeAttempt compares the two to tell whether
    // the search is still the running one.
    int search = 0;
    // Set by the handler when its abort should be followed by another attempt. An abort without it
    // schedules nothing.
    bool retry = false;
    int state = PLAYER_MATCH_STATE_IDLE;
    // Both records as the pairing would leave them. They reach the manager's player and
    // opponentPlayer only after the commit, so an aborted or undone pairing leaves those
    // untouched.
    Player self;
    std::optional<Player> opponent;
};

// ---- OnlineWaitingTimer -------------------------------------------------------

OnlineWaitingTimer* OnlineWaitingTimer::Instance() {
    // Created on first use and never deleted, so the pointer stays valid for the rest of the run.
    static auto* timer = new OnlineWaitingTimer;
    return timer;
}

void OnlineWaitingTimer::setTimerText(const QString& text) {
    // An unchanged text emits nothing, so the clock can set its first value twice, before and
    // inside its loop, without an extra signal.
    if (timerText_ == text)
        return;
    timerText_ = text;
    emit changed();
}

void OnlineWaitingTimer::setCancelButton(bool shown) {
    if (cancelButton_ == shown)
        return;
    cancelButton_ = shown;
    emit changed();
}

// ---- Life ---------------------------------------------------------------------

GameManager::GameManager(QObject* parent) : AppService(parent) {
    // A duplicate does no setup, and the destructor returns early for it too, so it leaves the
    // waiting list and the session alone.
    if (isDuplicate())
        return;
    setObjectName(QStringLiteral("GameManager"));
}

GameManager::~GameManager() {
    if (isDuplicate())
        return;
    logLine(QStringLiteral("TAVU_LOG_GameManager OnDestroy isInWaitingRoom : %1").arg(isInWaitingRoom));
    isPeriodicTimerRunning = false;
    _waitingTimerEnabled = false;
    // The lower-case instance() only asks for a running service, whereas Instance() would make a
    // new one during shutdown. Vacating the entry keeps others from pairing with a player who is
    // gone.
    if (isInWaitingRoom && DatabaseService::instance())
        RemovePlayerInstanceFromWaitingRoom();
    // The callbacks of these listeners hold this manager's address, so they are detached before it
    // goes.
    for (auto* handle : {&waitingListener_, &roomAckListener_, &ackListener_, &messageListener_,
                         &playAgainListener_})
        handle->remove();
    // The session keeps a bare pointer. It is cleared only while it points here, so another
    // messaging object stays in place.
    if (match::GameSession::instance().messaging == this)
        match::GameSession::instance().messaging = nullptr;
}

GameManager* GameManager::Instance() {
    if (auto* running = instance())
        return running;
    return new GameManager;
}

std::optional<User> GameManager::loggedUser() const {
    return SaveLoadData::GetModel<User>(SHA_PREF::USER_MODEL);
}

rtdb::DatabaseReference GameManager::root() const {
    // A reference that was set beforehand takes precedence, and DatabaseService is then not asked
    // at all.
    if (databaseReference.valid())
        return databaseReference;
    return DatabaseService::Instance()->root();
}

// Prefers the record of the current search, so that the id written to the list and the id later
// looked for in it are the same. Outside a search the saved user is read; with neither, the id is
// empty.
std::string GameManager::ownId() const {
    if (player && player->playerId)
        return *player->playerId;
    if (auto user = loggedUser())
        return text(user->id);
    return {};
}

// Seconds as decimal text, the form secondsOf reads back when the age of a list entry is worked
// out.
std::string GameManager::deviceTimestamp() const {
    return std::to_string(match::GameSession::instance().nowSeconds());
}

// The upper bound is excluded: draw(0, 2) gives 0 or 1, and draw(7, 11) gives 7 to 10. A generator
// that was handed in takes precedence; otherwise one seeded from the clock is made on the first
// draw and kept.
int GameManager::draw(int minInclusive, int maxExclusive) {
    if (!random_ && !ownRandom_)
        ownRandom_ = std::make_unique<cpu::SeededRandom>(cpu::SeededRandom::FromClock());
    return (random_ ? random_ : ownRandom_.get())->Range(minInclusive, maxExclusive);
}

void GameManager::loadScene(const QString& name) {
    // A loader that was set replaces the engine's screen manager completely. With neither a loader
    // nor a current engine, the request is dropped silently.
    if (sceneLoader_) {
        sceneLoader_(name);
        return;
    }
    if (auto* running = engine::Engine::current())
        running->screens().openInBackground(name);
}

void GameManager::RewardAmountToPlayer(std::int64_t amount) {
    // Adds to the balance the wallet holds at this moment; without a wallet nothing happens.
    if (match::IWallet* wallet = match::GameSession::instance().wallet())
        wallet->SetCoins(wallet->HeldCoins() + amount);
}

// ---- Search -------------------------------------------------------------------

void GameManager::SetVariablesToDefault() {
    logLine(QStringLiteral("TAVU_LOG_SetToDefault"));
    // selectedCity and searchId_ are not part of the reset: the city is the input of the new
    // search, and the id must keep growing so that older tasks can tell they are outdated.
    myReference = {};
    opponentUser.reset();
    player.reset();
    opponentPlayer.reset();
    waitingTime = 0;
    // Has to be true again for a new search: the join handler, the pairing listener and the clock
    // all stop working when it is false.
    _waitingTimerEnabled = true;
    gameRoomID = std::string();
    masterPlayerID.clear();
    // While this is empty, joining and leaving the list return early; StartOnlineGameInit fills it
    // in after the reset.
    waitingRoomName.clear();
    isGameReady = false;
    gameMode.clear();
    isInWaitingRoom = false;
    isWaitingChanged = false;
    isPlayerReadyForPlayAgain = isOpponentReadyForPlayAgain = isMatchReadyForPlayAgain = false;
    isOpponentLeft = false;
    isOpponent_ACK_Received = false;
    isOnlineGameAvailable = false;
    player1Name.clear();
    player2Name.clear();
    isPeriodicTimerRunning = false;
    mPlayerMatchState = PLAYER_MATCH_STATE_IDLE;
    // The retry limit applies per search, so its count starts over here.
    periodicTimerCount = 0;
    substituteStarted_ = false;
    matchStarted_ = false;
    emit changed();
}

// Builds an unpaired record from the saved user and settings; flag 0 is what other searchers'
// scans take as free. Without a saved user the id and the name are empty.
void GameManager::SetPlayerDetails() {
    const User user = loggedUser().value_or(User{});
    Player own;
    own.playerId = text(user.id);
    own.playerName = text(user.name);
    own.coins = user.coins;
    own.beedID = SaveLoadData::GetInt(SHA_PREF::BEAD_ID);
    own.boardID = SaveLoadData::GetInt(SHA_PREF::BOARD_ID);
    // Taken once per search. Later attempts reuse it, both as the age of the player's own entry
    // and as the present time against which other entries are judged.
    own.entryTime = deviceTimestamp();
    own.flag = 0;
    own.messageId = own.roomId = own.opponentId = std::string();
    own.opponentBeedID = -1;
    own.playAgain = false;
    own.isDummyPlayer = std::string("0");
    player = own;
    player1Beed = own.beedID;
}

void GameManager::StartOnlineGameInit() {
    // Outdates the coroutines and callbacks of an earlier search. Without the new id, an old clock
    // would go on counting down the waitingTime of the new search.
    ++searchId_;
    for (auto* handle : {&waitingListener_, &roomAckListener_, &ackListener_})
        handle->remove();
    // Must come before the lines below, since it clears the names, the room name and the player
    // record that they set.
    SetVariablesToDefault();
    player1Name = QStringLiteral("Player 1");
    player2Name = QStringLiteral("Player 2");
    if (!selectedCity) {
        qCWarning(lcOnline) << "no city selected: the search does not start";
        return;
    }
    waitingRoomName = "waiting_room_" + std::to_string(selectedCity->id);
    SetPlayerDetails();
    OnlineWaitingTimer::Instance()->setCancelButton(false);
    startTask(WaitingRoomTimer());
    // Without settings, or with isOnlineReal off, the list is not joined: the clock runs alone and
    // ends with the CPU opponent.
    const auto settings = GetSettings();
    if (settings && settings->isOnlineReal)
        CheckForPlayersInWaitingRoomOrAddToWaitingRoom();
}

// Counts waitingTime down once a second and starts the CPU opponent when the clock shows the drawn
// moment. A pairing under way (isOnlineGameAvailable) holds the substitute back, and
// searchFailedBack makes up for a moment that was missed that way.
engine::Task GameManager::WaitingRoomTimer() {
    const int search = searchId_;
    auto* timer = OnlineWaitingTimer::Instance();
    const auto settings = GetSettings();
    const bool real = settings && settings->isOnlineReal;
    waitingTime = kWaitingClockSeconds;
    // The moment is a reading of the falling clock, not a delay: with 9 drawn, the substitute
    // comes when 9 seconds are left. A real search draws 7 to 10 and so waits longer than a
    // CPU-only one, which draws 38 to 40.
    substituteMoment_ = real ? draw(7, 11) : draw(38, 41);
    timer->setTimerText(QStringLiteral("00:%1").arg(waitingTime));
    emit changed();
    while (waitingTime >= 0) {
        if (search != searchId_)
            co_return;
        if (_waitingTimerEnabled) {
            timer->setTimerText(QStringLiteral("00:%1").arg(waitingTime));
            if (waitingTime == substituteMoment_ && !isOnlineGameAvailable) {
                logLine(QStringLiteral("TAVU_LOG_WaitingRoomTimer Ends Starts with CPU"));
                StartGameWithCPU();
            }
            co_await engine::WaitSeconds{1};
            // Checked again after the wait, because a cancel or a new search may have happened
            // during that second, and waitingTime would then belong to the other search.
            if (search != searchId_)
                co_return;
            --waitingTime;
            emit changed();
        } else {
            // The search was settled or stopped elsewhere. With time left the coroutine simply
            // ends; at 0 it only leaves the loop, so that the cancel button is still set below.
            if (waitingTime > 0)
                co_return;
            break;
        }
    }
    // Catches a search whose exact moment passed without a substitute. A pairing that is still
    // under way is left alone, as its own outcome decides what follows.
    if (!isOnlineGameAvailable && !substituteStarted_ && !matchStarted_ && _waitingTimerEnabled) {
        logLine(QStringLiteral("TAVU_LOG_WaitingRoomTimer Ends waitingTime=0 Starts with CPU"));
        StartGameWithCPU();
    }
    timer->setCancelButton(true);
}

namespace {

// What the join handler decides for one list value. `own` is the searcher's
// record (already carrying the new room key), `now` its clock in seconds.
struct Scan {
    // Indexes in ascending order, as scanList appends them while walking the list; without()
    // depends on that order.
    std::vector<std::size_t> removable;
    // The first free entry, absent when there is none. The walk ends there, so the indexes in
    // removable are all smaller than this one.
    std::optional<std::size_t> stranger;
};

Scan scanList(const nlohmann::json& list, const std::string& ownId, std::int64_t now) {
    Scan scan;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        if (!entry.is_object())
            continue;  // not a player: passed by
        const std::string dummy = keyText(entry, "isDummyPlayer");
        const std::string id = keyText(entry, "playerId");
        const std::int64_t entered = secondsOf(keyText(entry, "entryTime"));
        // Strictly greater: an entry exactly kStaleEntrySeconds old is kept, and one second more
        // makes it stale. An unreadable time (-1) does not count as stale, nor does an entry dated
        // after now, whose age is negative.
        const bool stale = entered >= 0 && now - entered > GameManager::kStaleEntrySeconds;
        // Tested before the flag is looked at, so a dummy, a leftover of the searcher or a stale
        // entry is removable even when it is marked as paired.
        if (dummy == GameManager::kDummyPlayer || id == ownId || stale) {
            scan.removable.push_back(i);
            continue;
        }
        const Player candidate = parseRecord<Player>(entry);
        if (candidate.flag != 0)
            continue;  // paired with someone else: its owner vacates it
        scan.stranger = i;
        break;
    }
    return scan;
}

// Copies the list without the given indexes in a single pass. next moves on only at a match, so
// the indexes must be ascending and unique: from [a, b, c, d] with {0, 2} it keeps [b, d].
nlohmann::json without(const nlohmann::json& list, const std::vector<std::size_t>& removed) {
    nlohmann::json kept = nlohmann::json::array();
    std::size_t next = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (next < removed.size() && removed[next] == i) {
            ++next;
            continue;
        }
        kept.push_back(list[i]);
    }
    return kept;
}

}  // namespace

// Makes one attempt at the list inside a transaction, so that two searchers cannot both claim the
// same stranger. The handler pairs with the first free entry, adds this player or aborts, and
// keeps its decision in the attempt; completeAttempt acts on it once the outcome is known.
void GameManager::CheckForPlayersInWaitingRoomOrAddToWaitingRoom() {
    logLine(QStringLiteral("TAVU_LOG_CheckForPlayersInWaitingRoomOrAddToWaitingRoom"));
    if (!player || waitingRoomName.empty())
        return;
    auto attempt = std::make_shared<Attempt>();
    attempt->search = searchId_;
    const std::string own = ownId();
    auto handler = [this, attempt, own](rtdb::MutableData& data) {
        // The search is over, so no retry is asked for and the completion schedules nothing.
        if (!_waitingTimerEnabled) {
            logLine(QStringLiteral(
                "TAVU_LOG_CheckForPlayersInWaitingRoomOrAddToWaitingRoom _waitingTimerEnabled is false"));
            attempt->state = mPlayerMatchState = PLAYER_MATCH_STATE_ABORT;
            return rtdb::TransactionDecision::Abort;
        }
        // The running retry timer will start an attempt of its own, so this one gives way without
        // asking for another.
        if (isPeriodicTimerRunning) {
            logLine(QStringLiteral(
                "TAVU_LOG_CheckForPlayersInWaitingRoomOrAddToWaitingRoom isPeriodicTimerRunning is true"));
            attempt->state = mPlayerMatchState = PLAYER_MATCH_STATE_ABORT;
            return rtdb::TransactionDecision::Abort;
        }
        // A transaction handler can be run again when the list has changed underneath it. The
        // second run does not decide anew but aborts and asks for a retry, which comes after a
        // random delay.
        if (attempt->failCount >= 1) {
            logLine(QStringLiteral(
                        "TAVU_LOG_CheckForPlayersInWaitingRoomOrAddToWaitingRoom (failCount >= 1) :%1")
                        .arg(attempt->failCount));
            attempt->state = mPlayerMatchState = PLAYER_MATCH_STATE_ABORT;
            attempt->retry = true;
            return rtdb::TransactionDecision::Abort;
        }
        attempt->failCount = 1;
        // A new key for this attempt, made even when the player ends up waiting. Only the pairing
        // branch uses it as the room; a player who is found takes the room id from the list entry
        // instead, so paths on that side must be built from player->roomId, not from gameRoomID.
        gameRoomID = root().child("gaming_room").push().key();
        // Works on a copy, so that the manager's own record stays as it is until the pairing is
        // committed.
        Player self = *player;
        const nlohmann::json& value = data.value();
        // A list nobody has written yet is not an array. Any other value that is not an array is
        // replaced as well, and the list starts over with this player as its only entry.
        if (!value.is_array()) {
            data.setValue(nlohmann::json::array({toDictionary(self)}));
            attempt->state = mPlayerMatchState = PLAYER_MATCH_STATE_ADDED_TO_WAITING_ROOM;
            attempt->self = self;
            logLine(QStringLiteral("TAVU_LOG_Trying to add to waiting room"));
            return rtdb::TransactionDecision::Commit;
        }
        const std::int64_t now = secondsOf(text(self.entryTime));
        const Scan scan = scanList(value, own, now);
        // Nobody is free, so the scan has walked the whole list. Dummies, stale entries and the
        // player's own leftovers are cleared together, and the player then stands in the list
        // once, at its end.
        if (!scan.stranger) {
            nlohmann::json list = without(value, scan.removable);
            list.push_back(toDictionary(self));
            data.setValue(std::move(list));
            attempt->state = mPlayerMatchState = PLAYER_MATCH_STATE_ADDED_TO_WAITING_ROOM;
            attempt->self = self;
            logLine(QStringLiteral("TAVU_LOG_Trying to add to waiting room"));
            return rtdb::TransactionDecision::Commit;
        }
        logLine(QStringLiteral("TAVU_LOG_TransactionResult currentPlayersInWaitingRoom not null => %1")
                    .arg(value.size()));
        for (const auto& entry : value) {
            if (entry.is_object() && keyText(entry, "isDummyPlayer") != kDummyPlayer)
                logLine(QStringLiteral("TAVU_LOG_Player ID : %1, Opponent ID : %2")
                            .arg(q(own), q(keyText(entry, "playerId"))));
        }
        // Own old entries and stale ones go; dummies stay where they are.
        std::vector<std::size_t> dropped;
        for (std::size_t i : scan.removable) {
            if (keyText(value[i], "isDummyPlayer") != kDummyPlayer)
                dropped.push_back(i);
        }
        nlohmann::json list = without(value, dropped);
        // With [stale, dummy, stranger], removable is {0, 1} and dropped is {0}, so the stranger
        // moves from index 2 to 2 - 1 = 1. The subtraction holds because the scan stopped at the
        // stranger: the dropped entries all stood before it.
        const std::size_t index = *scan.stranger - dropped.size();
        Player opp = parseRecord<Player>(list[index]);
        // Repeats the scan's tests for own id and flag on the entry that is about to be rewritten.
        // On a mismatch nothing is written, and the completion schedules another attempt.
        if (text(opp.playerId) == own || opp.flag != 0) {
            logLine(QStringLiteral("TAVU_LOG_CheckForPlayersInWaitingRoomOrAddToWaitingRoom flag != 0 : %1")
                        .arg(opp.flag));
            attempt->state = mPlayerMatchState = PLAYER_MATCH_STATE_ABORT;
            attempt->retry = true;
            return rtdb::TransactionDecision::Abort;
        }
        logLine(QStringLiteral("TAVU_LOG_opponent ID : %1, index : %2").arg(q(text(opp.playerId))).arg(index));
        const std::string room = text(gameRoomID);
        // Flag 2 together with a room id is the signal the waiting device looks for in
        // HandlePlayerWaitingChanged. The ids written here are what it later builds its channel
        // paths from.
        opp.flag = 2;
        opp.roomId = opp.messageId = room;
        opp.opponentId = own;
        opp.opponentBeedID = self.beedID;
        list[index] = toDictionary(opp);
        // The stranger's bead as this device will show it: a replacement is drawn when it equals
        // the player's own or is -1. With both at 3, the list entry stored above still says 3 for
        // the stranger, and only the local copies carry the drawn bead.
        int bead = opp.beedID;
        if (bead == self.beedID || bead == -1)
            bead = BEAD_ASSETS::GetRandomBeed(self.beedID);
        self.flag = 2;
        self.roomId = self.messageId = room;
        self.opponentId = opp.playerId;
        self.opponentBeedID = bead;
        opp.beedID = bead;
        attempt->state = mPlayerMatchState = PLAYER_MATCH_STATE_FOUND_OPPONENT;
        attempt->self = self;
        attempt->opponent = opp;
        data.setValue(std::move(list));
        return rtdb::TransactionDecision::Commit;
    };
    root().child(waitingRoomName).runTransaction(
        std::move(handler),
        [this, attempt](rtdb::TransactionOutcome outcome, const rtdb::DatabaseError* error,
                        const rtdb::DataSnapshot&) { completeAttempt(attempt, outcome, error); });
}

// Turns the outcome into the next step: a committed pairing creates the room, a committed entry
// starts listening for a partner, and a failure, or an abort with retry set, schedules another
// attempt.
void GameManager::completeAttempt(const std::shared_ptr<Attempt>& attempt, rtdb::TransactionOutcome outcome,
                                  const rtdb::DatabaseError* error) {
    const bool current = attempt->search == searchId_;
    // The search this attempt belonged to has ended (cancel, the substitute,
    // a new search): a committed decision is undone so that nobody waits for
    // a player who is gone.
    const bool active = current && _waitingTimerEnabled && !substituteStarted_;
    if (outcome == rtdb::TransactionOutcome::Failed) {
        logLine(QStringLiteral("TAVU_LOG_Transactionlock to game failed %1")
                    .arg(q(error ? error->message : std::string())));
        // Both branches schedule exactly one retry, so a failed transaction is tried again whether
        // or not the handler had asked for it. An outdated search gets none.
        if (current && !attempt->retry) {
            attempt->retry = true;
            RunPeriodicTimerRequest();
        } else if (current && attempt->retry) {
            RunPeriodicTimerRequest();  // the handler's own request, made once
        }
        return;
    }
    if (outcome == rtdb::TransactionOutcome::Committed &&
        attempt->state == PLAYER_MATCH_STATE_FOUND_OPPONENT) {
        if (!active) {
            logLine(QStringLiteral("TAVU_LOG_Pairing completed after the search ended: the entry is freed"));
            // Free the stranger's entry for somebody else.
            if (attempt->opponent)
                releaseStranger(text(attempt->opponent->playerId), text(attempt->self.roomId));
            return;
        }
        // From here on player carries the room, message and opponent ids that the handshake builds
        // its paths from, so both records must be in place before CreateGameRoom.
        player = attempt->self;
        opponentPlayer = attempt->opponent;
        logLine(QStringLiteral("TAVU_LOG_TransactionResult Success : %1").arg(q(waitingRoomName)));
        logLine(QStringLiteral("TAVU_LOG_Found Opponent Player Id : %1")
                    .arg(q(text(attempt->opponent->playerId))));
        IsWaitingCancel();
        CreateGameRoom();
        return;
    }
    if (outcome == rtdb::TransactionOutcome::Committed &&
        attempt->state == PLAYER_MATCH_STATE_ADDED_TO_WAITING_ROOM) {
        logLine(QStringLiteral("TAVU_LOG_TransactionResult Added : %1").arg(q(waitingRoomName)));
        // A cancel vacates the list only when isInWaitingRoom is set, which is not yet the case
        // while the add is in flight. An entry that arrives late is therefore taken out here.
        if (!active) {
            logLine(QStringLiteral("TAVU_LOG_Added after the search ended: the entry is vacated"));
            RemovePlayerInstanceFromWaitingRoom();
            return;
        }
        logLine(QStringLiteral("TAVU_LOG_Added to waiting room"));
        isInWaitingRoom = true;
        IsWaitingChanged();
        return;
    }
    logLine(QStringLiteral("TAVU_LOG_switch default mPlayerMatchState : %1").arg(attempt->state));
    IsWaitingCancel();
    if (current && attempt->retry)
        RunPeriodicTimerRequest();
}

// The room id has to match as well as the player, so an entry that has meanwhile been rewritten
// for another room is left alone. Flag 0 makes the entry free for scanList again.
void GameManager::releaseStranger(const std::string& strangerId, const std::string& roomId) {
    root().child(waitingRoomName).runTransaction([strangerId, roomId](rtdb::MutableData& data) {
        nlohmann::json list = data.value();
        if (!list.is_array())
            return rtdb::TransactionDecision::Abort;
        for (auto& entry : list) {
            if (!entry.is_object() || keyText(entry, "playerId") != strangerId ||
                keyText(entry, "roomId") != roomId)
                continue;
            entry["flag"] = 0;
            entry["roomId"] = entry["messageId"] = entry["opponentId"] = "";
            entry["opponentBeedID"] = -1;
            // entry refers into the list that is moved away here, so the loop has to be left at
            // once.
            data.setValue(std::move(list));
            return rtdb::TransactionDecision::Commit;
        }
        return rtdb::TransactionDecision::Abort;
    });
}

// Lets kMaxRetryTimers retries through per search, since the count passes at 0 up to
// kMaxRetryTimers - 1; after that the clock's substitute remains. The drawn delay of 1 to 6
// seconds makes it less likely that devices which collided on the list meet there again in step.
void GameManager::RunPeriodicTimerRequest() {
    logLine(QStringLiteral("TAVU_LOG_RunPeriodicTimer periodicTimerCount : %1").arg(periodicTimerCount));
    if (periodicTimerCount > kMaxRetryTimers - 1)
        return;
    ++periodicTimerCount;
    IsWaitingCancel();
    isPeriodicTimerRunning = true;
    runPeriodicTime = draw(1, 7);
    startTask(RunPeriodicTimer());
}

engine::Task GameManager::RunPeriodicTimer() {
    const int search = searchId_;
    while (runPeriodicTime > 0) {
        co_await engine::WaitSeconds{1};
        if (search != searchId_)
            co_return;
        isPeriodicTimerRunning = true;
        --runPeriodicTime;
    }
    logLine(QStringLiteral("TAVU_LOG_RunPeriodicTimer timer hit call"));
    // Lowered before the call, because the join handler aborts while it is set. A substitute does
    // not change searchId_, so an attempt can still begin here after one has started; its handler
    // then aborts on _waitingTimerEnabled.
    isPeriodicTimerRunning = false;
    CheckForPlayersInWaitingRoomOrAddToWaitingRoom();
}

// Besides dropping the listener it raises isWaitingChanged, which makes HandlePlayerWaitingChanged
// ignore an event that still arrives.
void GameManager::IsWaitingCancel() {
    logLine(QStringLiteral("TAVU_LOG_IsWaitingCancel Listener"));
    isWaitingChanged = true;
    waitingListener_.remove();
}

void GameManager::IsWaitingChanged() {
    IsWaitingCancel();
    logLine(QStringLiteral("TAVU_LOG_IsWaitingChanged Listener"));
    // Has to follow IsWaitingCancel, which sets it to true; left that way, the events of the new
    // listener would all be ignored.
    isWaitingChanged = false;
    myReference = root().child(waitingRoomName);
    rtdb::ChildListener listener;
    listener.changed = [this](const rtdb::DataSnapshot& child, const std::string&) {
        HandlePlayerWaitingChanged(child);
    };
    listener.added = listener.changed;  // a rewritten list may re-add the entry
    waitingListener_ = myReference.addChildListener(std::move(listener), [](const rtdb::DatabaseError& error) {
        qCWarning(lcOnline).noquote() << "waiting list listener refused:" << q(error.message);
    });
}

// The way into a match for the player who was found. The listener covers the whole list, so only
// the player's own entry passes, and only when it is marked 2 and carries a room id.
void GameManager::HandlePlayerWaitingChanged(const rtdb::DataSnapshot& child) {
    if (!child.exists())
        return;
    const nlohmann::json value = child.value();
    if (!value.is_object())
        return;
    Player entry = parseRecord<Player>(value);
    const std::string own = ownId();
    if (text(entry.playerId) != own || entry.flag != 2 || isWaitingChanged)
        return;
    if (!_waitingTimerEnabled || substituteStarted_ || text(entry.roomId).empty())
        return;
    // The stored entry replaces the local record because it holds the room, message and opponent
    // ids written by the pairing device.
    player = entry;
    // On a clash this side draws its own replacement, independently of the other device, so the
    // two may show different beads.
    if (player->opponentBeedID == player->beedID || player->opponentBeedID == -1)
        player->opponentBeedID = BEAD_ASSETS::GetRandomBeed(player->beedID);
    logLine(QStringLiteral("TAVU_LOG_IsWaitingChanged => True : Player Id : %1").arg(q(own)));
    IsWaitingCancel();
    GetGameRoomCreated_ACK();
}

// Turns the player's entries into dummies instead of deleting them, so the other entries keep
// their positions in the array. A later join that finds nobody free sweeps the dummies out.
void GameManager::RemovePlayerInstanceFromWaitingRoom() {
    isInWaitingRoom = false;
    IsWaitingCancel();
    if (waitingRoomName.empty())
        return;
    const std::string own = ownId();
    root().child(waitingRoomName)
        .runTransaction(
            [own](rtdb::MutableData& data) {
                nlohmann::json list = data.value();
                if (!list.is_array())
                    return rtdb::TransactionDecision::Abort;
                for (auto& entry : list) {
                    // The loop does not stop at a match, so further leftovers with the same id are
                    // vacated too.
                    if (!entry.is_object() || keyText(entry, "playerId") != own)
                        continue;
                    entry["isDummyPlayer"] = kDummyPlayer;
                    entry["playerName"] = "I was Busy , not playing now...";
                    entry["playerId"] = "QUIT";
                    entry["flag"] = 2;
                    for (const char* key : {"roomId", "opponentId", "messageId", "entryTime", "playAgain",
                                            "beedID", "boardID", "coins"})
                        entry.erase(key);
                }
                data.setValue(std::move(list));
                return rtdb::TransactionDecision::Commit;
            },
            logRemovalOutcome(QStringLiteral("TAVU_LOG_RemovePlayerInstanceFromWaitingRoom")));
}

// Hands the search to a CPU opponent, at most once per search and not after a match has begun.
// _waitingTimerEnabled goes down before the list is touched, so an attempt in flight is either
// aborted by its handler or undone by completeAttempt.
void GameManager::StartGameWithCPU() {
    if (substituteStarted_ || matchStarted_)
        return;
    logLine(QStringLiteral("TAVU_LOG_StartGameWithCPU"));
    substituteStarted_ = true;
    isPeriodicTimerRunning = false;
    _waitingTimerEnabled = false;
    RemoveGameRoomCreated_ACK();
    opponentUser = USER_POOL::GetRandomOpponent();
    // Does not ask for isInWaitingRoom first, so an entry that is committed but not yet reported
    // is vacated as well.
    RemovePlayerInstanceFromWaitingRoom();
    logLine(QStringLiteral("TAVU_LOG_Removed from waiting room"));
    isInWaitingRoom = false;
    emit changed();
    startTask(StartCPUGame());
}

engine::Task GameManager::StartCPUGame() {
    const int search = searchId_;
    logLine(QStringLiteral("TAVU_LOG_StartCPUGame"));
    const User own = loggedUser().value_or(User{});
    player1Name = q(text(own.name));
    player2Name = q(text(opponentUser ? opponentUser->name : NullableString{}));
    player1Beed = SaveLoadData::GetInt(SHA_PREF::BEAD_ID);
    player2Beed = player ? player->beedID : player1Beed;
    emit changed();
    // Waits until isGameReady is raised from outside this coroutine. The search id is part of the
    // condition, so a cancelled search does not leave the coroutine waiting for good.
    engine::WaitUntil ready{[this, search] { return isGameReady || search != searchId_; }};
    co_await ready;
    if (search != searchId_)
        co_return;
    // Lowered again so that a later game has to wait for a signal of its own.
    isGameReady = false;
    fillSession(CONSTANTS::GM_ONLINE_CPU);
    matchStarted_ = true;
    emit matchStarting(QString::fromLatin1(CONSTANTS::GM_ONLINE_CPU));
    loadScene(QString::fromLatin1(SCENE_CONSTANTS::ONLINE_CPU_SCENE));
}

// Also stops a substitute that is still waiting to start, since the new search id ends
// StartCPUGame. The lowered flags make a join handler that runs later abort.
void GameManager::PlayerCancelledSearch() {
    isPeriodicTimerRunning = false;
    _waitingTimerEnabled = false;
    RemoveGameRoomCreated_ACK();
    if (isInWaitingRoom)
        RemovePlayerInstanceFromWaitingRoom();
    IsWaitingCancel();
    ++searchId_;  // late events of the cancelled search drop out
    emit searchStopped();
}

// A pairing that could not be confirmed: back to the search as it was, or to
// the substitute when the clock has passed the moment it would have started it.
void GameManager::searchFailedBack() {
    // Cleared first, so that the clock may start the substitute again.
    isOnlineGameAvailable = false;
    if (!_waitingTimerEnabled || substituteStarted_ || matchStarted_)
        return;
    // The clock counts down, so a smaller reading means the moment has passed. With a moment of 8,
    // a pairing that fails at 5 goes straight to the CPU, while one that fails at 20 goes back to
    // the list.
    if (waitingTime < substituteMoment_) {
        StartGameWithCPU();
        return;
    }
    CheckForPlayersInWaitingRoomOrAddToWaitingRoom();
}

// ---- Handshake ----------------------------------------------------------------

void GameManager::CreateGameRoom() {
    logLine(QStringLiteral("TAVU_LOG_CreateGameRoom Trying to creating a gaming room"));
    if (!opponentPlayer) {
        logLine(QStringLiteral("TAVU_LOG_Opponent not found for creating room!"));
        return;
    }
    isInWaitingRoom = false;
    // Holds back the clock's substitute while the handshake runs; searchFailedBack releases it.
    isOnlineGameAvailable = true;
    const std::string own = ownId();
    const std::string opp = text(opponentPlayer->playerId);
    // One of the two is drawn for the first turn: 1 gives it to the opponent, 0 to this player.
    // The other device learns the choice from the first turn message.
    masterPlayerID = draw(0, 2) == 1 ? opp : own;
    logLine(QStringLiteral("TAVU_LOG_CreateGameRoom opponentPlayer!=null, masterPlayerID => %1")
                .arg(q(masterPlayerID)));
    const std::string room = text(gameRoomID);
    const int search = searchId_;
    // The room's members, kept apart from the room so that the access rules
    // still know them after a forfeit removed the room.
    root().child("room_members").child(room).setValue({{own, true}, {opp, true}});
    // The four paths of the room go out in one update, so a single callback reports on them
    // together. The message channels follow only after it has succeeded.
    root().updateChildren(
        {{"gaming_room/" + room + "/" + own, toDictionary(*player)},
         {"gaming_room/" + room + "/" + opp, toDictionary(*opponentPlayer)},
         {"gaming_room/" + room + "/createdTime", deviceTimestamp()},
         {"gaming_room/" + room + "/creator", masterPlayerID}},
        [this, search](const rtdb::DatabaseError* error) {
            if (search != searchId_)
                return;
            if (error) {
                logLine(QStringLiteral("TAVU_LOG_Adding to gaming room failed"));
                creationFailed();
                return;
            }
            logLine(QStringLiteral("TAVU_LOG_Added to gaming room"));
            CreateGameMessageRoom();
        });
}

// Gives both players a channel under the room, each starting with the same header. Needs player
// and opponentPlayer, which completeAttempt has set by then.
void GameManager::CreateGameMessageRoom() {
    logLine(QStringLiteral("TAVU_LOG_CreateGameMessageRoom"));
    const std::string room = text(gameRoomID);
    player->messageId = room;
    const std::string own = ownId();
    const std::string opp = text(opponentPlayer->playerId);
    MessageModel header;
    header.messageId = header.roomId = room;
    header.playerId = own;
    header.timestamp = deviceTimestamp();
    const nlohmann::json map = toDictionary(header);
    const int search = searchId_;
    root().updateChildren({{"game_messages/" + room + "/" + own + "/", map},
                           {"game_messages/" + room + "/" + opp + "/", map}},
                          [this, search](const rtdb::DatabaseError* error) {
                              if (search != searchId_)
                                  return;
                              if (error) {
                                  logLine(QStringLiteral("TAVU_LOG_Adding game message failed"));
                                  creationFailed();
                                  return;
                              }
                              // The order matters: listening first clears the received flag, then
                              // this side's acknowledgement goes out, and the wait that reads the
                              // flag comes last.
                              GetGameMessage_ACK();
                              SendGameMessage_ACK();
                              startTask(WaitingForOpponent_ACK1());
                          });
}

// The room or its channels could not be written: the stranger waits again and
// this device goes back to its search.
void GameManager::creationFailed() {
    if (opponentPlayer)
        releaseStranger(text(opponentPlayer->playerId), text(gameRoomID));
    opponentPlayer.reset();
    if (player) {
        // The next attempt writes this record to the list. Left at 2, the flag would make other
        // searchers pass the player by.
        player->flag = 0;
        player->roomId = player->messageId = player->opponentId = std::string();
        player->opponentBeedID = -1;
    }
    searchFailedBack();
}

void GameManager::RemoveGameRoomCreated_ACK() {
    logLine(QStringLiteral("TAVU_LOG_RemoveGameRoomCreated_ACK Listener"));
    roomAckListener_.remove();
}

// The found player listens on its own channel for the creator's acknowledgement. The creator sends
// it only after the room and the channels are written, so hearing it means that both exist.
void GameManager::GetGameRoomCreated_ACK() {
    RemoveGameRoomCreated_ACK();
    logLine(QStringLiteral("TAVU_LOG_GetGameRoomCreated_ACK Listener"));
    myReference = root().child("game_messages/" + text(player->messageId) + "/" + ownId() + "/messageData");
    rtdb::ChildListener listener;
    listener.added = [this](const rtdb::DataSnapshot& child, const std::string&) {
        HandleGameRoomAddedEventListener(child);
    };
    roomAckListener_ = myReference.addChildListener(std::move(listener), [](const rtdb::DatabaseError& error) {
        logLine(q(error.message));
    });
}

void GameManager::HandleGameRoomAddedEventListener(const rtdb::DataSnapshot& child) {
    if (!child.exists()) {
        logLine(QStringLiteral("TAVU_LOG_HandleGameRoomAddedEventListener snapshot not Exists"));
        return;
    }
    const MessageData message = parseRecord<MessageData>(child.value());
    if (message.messageType != SERVER_CODE_ACK) {
        logLine(QStringLiteral("TAVU_LOG_ACK Response Code => %1").arg(message.messageType));
        return;
    }
    WaitingUntilRoomCreates();
}

// The found player's half of the handshake. ackListener_ opens on the same path as the listener
// dropped here, and the creator acknowledges only once, so this relies on a new listener being
// given the message already stored there.
void GameManager::WaitingUntilRoomCreates() {
    logLine(QStringLiteral("TAVU_LOG_ WaitingUntilRoomCreates"));
    RemoveGameRoomCreated_ACK();
    // A device that gave the match to the substitute (or gave up) does not
    // answer: the creator's wait fails and it searches again.
    if (!_waitingTimerEnabled || substituteStarted_ || matchStarted_)
        return;
    isOnlineGameAvailable = true;
    GetGameMessage_ACK();
    SendGameMessage_ACK();
    startTask(WaitingForOpponent_ACK2());
}

void GameManager::GetGameMessage_ACK() {
    ackListener_.remove();
    // Reset before listening, so that an acknowledgement from an earlier pairing cannot confirm
    // this one.
    isOpponent_ACK_Received = false;
    myReference = root().child("game_messages/" + text(player->messageId) + "/" + ownId() + "/messageData");
    rtdb::ChildListener listener;
    listener.added = [this](const rtdb::DataSnapshot& child, const std::string&) {
        HandleMessageChildAdded_ACK(child);
    };
    ackListener_ = myReference.addChildListener(std::move(listener));
}

void GameManager::HandleMessageChildAdded_ACK(const rtdb::DataSnapshot& child) {
    if (!child.exists())
        return;
    const MessageData message = parseRecord<MessageData>(child.value());
    if (message.messageType == SERVER_CODE_ACK) {
        isOpponent_ACK_Received = true;
        logLine(QStringLiteral("TAVU_LOG_ACK Response => %1").arg(message.messageType));
    } else {
        logLine(QStringLiteral("TAVU_LOG_ACK Response Code => %1").arg(message.messageType));
    }
}

// Goes into the opponent's channel, as GetGameMessage_ACK listens on the device's own. Play
// messages run the other way round: they are read from the opponent's channel.
void GameManager::SendGameMessage_ACK() {
    MessageData ack = makeMessage(SERVER_CODE_ACK, -1, -1, std::string(), "Opponent Acknowledge msg");
    ack.timestamp = deviceTimestamp();
    appendMessage(root().child("game_messages/" + text(player->messageId) + "/" + text(player->opponentId) +
                               "/messageData"),
                  ack);
}

// Both sides' acknowledgement wait: 10 checks a second apart. Confirmed, the
// search stops; otherwise the device goes back to it. `confirmed` tells the
// caller which.
engine::Task GameManager::WaitForOpponentAck(int side, bool* confirmed) {
    *confirmed = false;
    // The result was set to false before this point, so leaving early because the search has
    // changed also reads as not confirmed. The caller's variable stays alive meanwhile, because
    // the caller is suspended on this task.
    const int search = searchId_;
    int counter = kAckChecks;
    while (!isOpponent_ACK_Received && counter > 0) {
        co_await engine::WaitSeconds{1};
        if (search != searchId_)
            co_return;
        --counter;
    }
    logLine(QStringLiteral("TAVU_LOG_WaitingForOpponent_ACK %1 => %2").arg(side).arg(isOpponent_ACK_Received));
    ackListener_.remove();
    if (!isOpponent_ACK_Received) {
        searchFailedBack();
        co_return;
    }
    // The search is settled: with the waiting flag down, the clock's coroutine ends and late
    // pairing events are ignored.
    isPeriodicTimerRunning = false;
    isInWaitingRoom = false;
    _waitingTimerEnabled = false;
    *confirmed = true;
}

// The creator's side. The first turn goes into both channels because a device in play listens only
// to its opponent's: the copy in the own channel reaches the opponent, and the copy in the
// opponent's channel reaches this device.
engine::Task GameManager::WaitingForOpponent_ACK1() {
    bool confirmed = false;
    co_await WaitForOpponentAck(1, &confirmed);
    if (!confirmed)
        co_return;
    GetOpponentDetails();
    MessageData turn = makeMessage(SERVER_CODE_TURN_MSG, -1, -1, masterPlayerID, "Player first turn msg");
    SendGameMessage(turn, ownId());
    SendGameMessage(turn, text(player->opponentId));
}

// The side that was found. It is the one with an entry in the waiting list, since the creator
// paired without adding itself, so the list is tidied from here.
engine::Task GameManager::WaitingForOpponent_ACK2() {
    bool confirmed = false;
    co_await WaitForOpponentAck(2, &confirmed);
    if (!confirmed)
        co_return;
    GetOpponentDetails();
    RemovePlayerInstanceMatchedOpponent();
}

void GameManager::RemovePlayerInstanceMatchedOpponent() {
    const std::string own = ownId();
    root().child(waitingRoomName)
        .runTransaction(
            [own](rtdb::MutableData& data) {
                nlohmann::json list = data.value();
                if (!list.is_array())
                    return rtdb::TransactionDecision::Commit;
                // Collects only the dummies standing before the own entry, because the walk stops
                // there: [dummy, A, own, dummy] becomes [A, own as a dummy, dummy]. Without an own
                // entry the dummies all go, so [dummy, A, dummy] becomes [A].
                std::vector<std::size_t> dummies;
                bool found = false;
                for (std::size_t i = 0; i < list.size(); ++i) {
                    auto& entry = list[i];
                    if (!entry.is_object())
                        continue;
                    if (keyText(entry, "playerId") == own) {
                        entry["isDummyPlayer"] = kDummyPlayer;
                        entry["playerName"] = "I am Busy , playing...";
                        entry["playerId"] = "playing...";
                        entry["flag"] = 2;
                        for (const char* key : {"roomId", "opponentId", "messageId", "entryTime", "playAgain",
                                                "beedID", "boardID", "coins"})
                            entry.erase(key);
                        found = true;
                        break;
                    }
                    if (keyText(entry, "isDummyPlayer") == kDummyPlayer)
                        dummies.push_back(i);
                }
                if (!found) {
                    dummies.clear();
                    for (std::size_t i = 0; i < list.size(); ++i) {
                        if (list[i].is_object() && keyText(list[i], "isDummyPlayer") == kDummyPlayer)
                            dummies.push_back(i);
                    }
                }
                data.setValue(without(list, dummies));
                return rtdb::TransactionDecision::Commit;
            },
            logRemovalOutcome(QStringLiteral("TAVU_LOG_RemovePlayerInstanceMatchedOpponent")));
}

void GameManager::GetOpponentDetails() {
    // Two reads in all, the first one and a single retry, before the match goes ahead with what is
    // known.
    readOpponent(/*attemptsLeft=*/2);
}

void GameManager::readOpponent(int attemptsLeft) {
    const std::string opponentId = text(player->opponentId);
    const int search = searchId_;
    root().child("users").child(opponentId).get(
        [this, search, attemptsLeft, opponentId](const rtdb::DatabaseError* error, const rtdb::DataSnapshot& s) {
            if (search != searchId_)
                return;
            if (error || !s.exists() || !s.value().is_object()) {
                logLine(QStringLiteral("TAVU_LOG_Opponent user not exits"));
                if (attemptsLeft > 1) {
                    readOpponent(attemptsLeft - 1);
                    return;
                }
                // Both sides confirmed: the match goes ahead with what this
                // device knows of the opponent.
                User known;
                known.id = opponentId;
                // The creator still has the stranger's record from the list. The found player has
                // none at this point, so it falls back to "Player 2" and 0 coins.
                known.name = opponentPlayer ? opponentPlayer->playerName : NullableString{};
                if (!known.name || known.name->empty())
                    known.name = std::string("Player 2");
                known.coins = opponentPlayer ? opponentPlayer->coins : 0;
                opponentArrived(known);
                return;
            }
            opponentArrived(parseRecord<User>(s.value()));
        });
}

void GameManager::opponentArrived(User user) {
    // The entry fee comes off this device's copy only; nothing is written to the opponent's
    // account here. With 500 coins and a fee of 100, the copy holds 400.
    user.coins -= selectedCity ? selectedCity->entryAmt : 0;
    opponentUser = user;
    // Only the found player lacks this record. SetOpponentDetails reads opponentUser, which is why
    // that is assigned first.
    if (!opponentPlayer)
        SetOpponentDetails();
    emit changed();
    startTask(StartOnlineGame());
}

// Builds the opponent's record as the mirror image of the player's: opponentBeedID there becomes
// beedID here and the reverse, and the room and message ids are shared.
void GameManager::SetOpponentDetails() {
    Player opp;
    opp.playerId = opponentUser->id;
    opp.playerName = opponentUser->name;
    opp.coins = opponentUser->coins;
    opp.beedID = player->opponentBeedID;
    opp.boardID = -1;
    opp.entryTime = deviceTimestamp();
    opp.flag = 2;
    opp.messageId = player->messageId;
    opp.roomId = player->roomId;
    opp.opponentId = player->playerId;
    opp.opponentBeedID = player->beedID;
    opp.playAgain = false;
    opponentPlayer = opp;
}

// Used for the first match and for rematches. player and opponentUser must be set, as both are
// read without a test.
engine::Task GameManager::StartOnlineGame() {
    const int search = searchId_;
    logLine(QStringLiteral("TAVU_LOG_StartOnlineGame"));
    const User own = loggedUser().value_or(User{});
    player1Name = q(text(own.name));
    player2Name = q(text(opponentUser->name));
    player1Beed = SaveLoadData::GetInt(SHA_PREF::BEAD_ID);
    player2Beed = player->opponentBeedID;
    emit changed();
    // A first match waits here for the signal from outside. A rematch raises isGameReady
    // beforehand, so the condition already holds.
    engine::WaitUntil ready{[this, search] { return isGameReady || search != searchId_; }};
    co_await ready;
    if (search != searchId_)
        co_return;
    isMatchReadyForPlayAgain = isGameReady = isPlayerReadyForPlayAgain = isOpponentReadyForPlayAgain = false;
    player1WinPrize = player2WinPrize = 0;
    fillSession(CONSTANTS::GM_ONLINE);
    matchStarted_ = true;
    emit matchStarting(QString::fromLatin1(CONSTANTS::GM_ONLINE));
    loadScene(QString::fromLatin1(SCENE_CONSTANTS::ONLINE_SCENE));
}

// Copies what the match reads into the shared session; both callers run it before they announce
// the match and request its scene.
void GameManager::fillSession(const std::string& mode) {
    auto& session = match::GameSession::instance();
    const User own = loggedUser().value_or(User{});
    gameMode = mode;
    session.gameMode = mode;
    session.player1Name = player1Name;
    session.player2Name = player2Name;
    session.player1Beed = player1Beed;
    session.player2Beed = player2Beed;
    session.player1Avatar = player1Avatar = own.avaterId;
    session.player2Avatar = player2Avatar = opponentUser ? opponentUser->avaterId : -1;
    // Without a city the session keeps the one it had.
    if (selectedCity)
        session.selectedCity = {std::to_string(selectedCity->id), selectedCity->entryAmt, selectedCity->penaltyAmt};
    session.playerId = ownId();
    session.loggedUser = {text(own.id), q(text(own.name)), own.coins, own.avaterId};
    if (opponentUser)
        session.opponentUser = {text(opponentUser->id), q(text(opponentUser->name)), opponentUser->coins,
                                opponentUser->avaterId};
    // Without a paired record, as when no stranger was found before the CPU took over, the user
    // data stands in below.
    if (opponentPlayer)
        session.opponentPlayer = {text(opponentPlayer->playerId), q(text(opponentPlayer->playerName)),
                                  opponentPlayer->coins, -1};
    else
        session.opponentPlayer = session.opponentUser;
    session.player1WinPrize = session.player2WinPrize = 0;
    // Only a match against a person gets a messaging object; for a CPU match the pointer is null.
    session.messaging = mode == CONSTANTS::GM_ONLINE ? this : nullptr;
}

// ---- Messages -----------------------------------------------------------------

void GameManager::appendMessage(const rtdb::DatabaseReference& array, const MessageData& message) {
    const nlohmann::json map = toDictionary(message);
    array.runTransaction([map](rtdb::MutableData& data) {
        nlohmann::json list = data.value();
        if (!list.is_array())
            list = nlohmann::json::array();
        list.push_back(map);
        data.setValue(std::move(list));
        return rtdb::TransactionDecision::Commit;
    });
}

// An empty playerID means the player's own channel, the one the opponent listens to. The message
// is taken by value, so the timestamp does not reach the caller's copy, and the same message can
// be sent twice.
void GameManager::SendGameMessage(MessageData message, const std::string& playerID) {
    if (!player)
        return;
    message.timestamp = deviceTimestamp();
    const std::string to = playerID.empty() ? ownId() : playerID;
    emit messageSent(message.messageType);
    appendMessage(root().child("game_messages/" + text(player->messageId) + "/" + to + "/messageData"), message);
}

// The receiver is not owned. It must stay valid until it is replaced, or until
// RemoveGetGameMessageListener or OpponentLeftTheMatch clears it.
void GameManager::GetGameMessageListener(match::IOnlineCallBack* receiver) {
    logLine(QStringLiteral("TAVU_LOG_GetGameMessageListener"));
    onlineCallBack = receiver;
    messageListener_.remove();
    if (!player)
        return;
    myReference = root().child("game_messages/" + text(player->messageId) + "/" + text(player->opponentId) +
                               "/messageData");
    rtdb::ChildListener listener;
    listener.added = [this](const rtdb::DataSnapshot& child, const std::string&) { HandleMessageChildAdded(child); };
    messageListener_ = myReference.addChildListener(std::move(listener));
}

void GameManager::HandleMessageChildAdded(const rtdb::DataSnapshot& child) {
    if (!child.exists())
        return;
    const nlohmann::json value = child.value();
    if (!value.is_object()) {
        logLine(QStringLiteral("TAVU_LOG_Response Code => ignored, not a message"));
        return;
    }
    const MessageData message = parseRecord<MessageData>(value);
    emit messageReceived(message.messageType);
    switch (message.messageType) {
    case SERVER_CODE_TURN_MSG:
        if (!onlineCallBack)
            return;
        // The found player has no first-turn id until now and takes it from this message; the
        // creator keeps the one it drew. Set before the callback, so the receiver already sees it.
        if (masterPlayerID.empty())
            masterPlayerID = text(message.turnMsg);
        logLine(QStringLiteral("TAVU_LOG_Response => %1").arg(message.messageType));
        onlineCallBack->OnPlayerTurnCallback(text(message.turnMsg));
        return;
    case SERVER_CODE_MOVE_MSG:
        if (!onlineCallBack)
            return;
        logLine(QStringLiteral("TAVU_LOG_Response Code => %1").arg(message.messageType));
        // Positions arrive already mirrored by the sender, so they are passed on unchanged.
        onlineCallBack->OnPlayerMoveCallback({text(message.turnMsg), message.from, message.to});
        return;
    case SERVER_CODE_TIMER:
        if (!onlineCallBack)
            return;
        logLine(QStringLiteral("TAVU_LOG_Response Code => %1").arg(message.messageType));
        onlineCallBack->OnOpponentSkippedCallback();
        return;
    default:
        logLine(QStringLiteral("TAVU_LOG_Response Code => %1").arg(message.messageType));
        return;
    }
}

// Also deletes the opponent's channel, the one this device has been reading. The player's own
// channel stays for the opponent to read.
void GameManager::RemoveGetGameMessageListener() {
    logLine(QStringLiteral("TAVU_LOG_RemoveGetGameMessageListener"));
    onlineCallBack = nullptr;
    messageListener_.remove();
    if (player)
        root().child("game_messages/" + text(player->messageId) + "/" + text(player->opponentId)).removeValue();
}

void GameManager::SendMoveMessage(match::Beed move) {
    logLine(QStringLiteral("SendGameMsg Send"));
    // -1 stands for no move and has to be caught before the conversion, since 8 - (-1) = 9 would
    // go out as a position.
    if (move.source == -1 || move.destination == -1)
        return;
    // Positions are sent as seen from the other side: 0 becomes 8, 2 becomes 6 and 4 stays 4.
    // Sending is the only place where they are converted.
    SendGameMessage(makeMessage(SERVER_CODE_MOVE_MSG, 8 - move.source, 8 - move.destination, ownId(),
                                "Player move msg"));
}

void GameManager::SendTimerCompleteSkipMsg() {
    logLine(QStringLiteral("SendTimerCompleteSkipMsg Send"));
    SendGameMessage(makeMessage(SERVER_CODE_TIMER, -1, -1, ownId(), "Player timer skipped msg"));
}

// The opponent gets no message about quitting from here; what it can notice is that its own
// channel has been removed.
void GameManager::OnlineGameQuit() {
    logLine(QStringLiteral("TAVU_LOG_OnPlayerQuitGame"));
    RemoveGetGameMessageListener();
}

// ---- End and rematch ----------------------------------------------------------

void GameManager::OpponentLeftTheMatch() {
    messageListener_.remove();
    if (player) {
        // Removes both channels and the room, where quitting deletes only the channel this device
        // was reading. The room_members entry stays.
        root().child("game_messages/" + text(player->messageId)).removeValue();
        root().child("gaming_room/" + text(player->roomId)).removeValue();
    }
    onlineCallBack = nullptr;
}

// Announces the wish for a rematch in the player's own room record, which the opponent watches.
// The local flag is raised only when the write has succeeded, so a failed write leaves the player
// not ready.
void GameManager::WaitingForPlayerReady() {
    isGameReady = false;
    isPlayerReadyForPlayAgain = false;
    if (!player)
        return;
    root().child("gaming_room/" + text(player->roomId) + "/" + ownId() + "/playAgain")
        .setValue(true, [this](const rtdb::DatabaseError* error) {
            if (error)
                return;
            isPlayerReadyForPlayAgain = true;
            logLine(QStringLiteral("TAVU_LOG_WaitingForPlayerReady => %1").arg(isPlayerReadyForPlayAgain));
            emit changed();
        });
}

// The counterpart of WaitingForPlayerReady: watches the playAgain value in the opponent's room
// record. An earlier listener is dropped first, so repeated calls do not pile up.
void GameManager::WaitingForOpponentReady() {
    isGameReady = false;
    isOpponentReadyForPlayAgain = false;
    playAgainListener_.remove();
    if (!player)
        return;
    myReference = root().child("gaming_room/" + text(player->roomId) + "/" + text(player->opponentId) + "/playAgain");
    playAgainListener_ = myReference.addValueListener(
        [this](const rtdb::DataSnapshot& snapshot) { HandlePlayAgainChanged(snapshot); });
}

void GameManager::HandlePlayAgainChanged(const rtdb::DataSnapshot& snapshot) {
    // A value that has been removed leaves the last answer standing; one that is not a boolean
    // counts as not ready.
    if (!snapshot.exists())
        return;
    const nlohmann::json value = snapshot.value();
    isOpponentReadyForPlayAgain = value.is_boolean() && value.get<bool>();
    logLine(QStringLiteral("TAVU_LOG_WaitingForOpponentReady => %1").arg(isOpponentReadyForPlayAgain));
    emit changed();
}

void GameManager::PlayersReadyRestartOnlineGame() {
    startTask(PlayersReadyRestartOnlineGameTask());
}

engine::Task GameManager::PlayersReadyRestartOnlineGameTask() {
    logLine(QStringLiteral("TAVU_LOG_PlayersReadyRestartOnlineGame"));
    const std::int64_t fee = selectedCity ? selectedCity->entryAmt : 0;
    // Through the wallet: the balance it writes is the device's current copy,
    // which already holds the prize of the match just played.
    if (auto* wallet = match::GameSession::instance().wallet(); wallet && wallet->HasLoggedUser())
        wallet->SetCoins(wallet->HeldCoins() - fee);
    // Only the local copy is charged, as in opponentArrived.
    if (opponentUser)
        opponentUser->coins -= fee;
    // Dropped before any playAgain value is lowered: the opponent sets its own back to false
    // during the restart, and the listener would read that as not ready.
    playAgainListener_.remove();
    isMatchReadyForPlayAgain = true;
    MessageData turn = makeMessage(SERVER_CODE_TURN_MSG, -1, -1, masterPlayerID, "Player first turn msg");
    // Goes into the player's own channel only. The opponent, restarting in the same way, writes to
    // its own, so both sides hear a first turn.
    SendGameMessage(turn);
    logLine(QStringLiteral("TAVU_LOG_ PlayersReadyRestartOnlineGame masterPlayerID => %1").arg(q(masterPlayerID)));
    // The player's playAgain stays true for another second before it is lowered, which gives the
    // opponent time to see it.
    co_await engine::WaitSeconds{1};
    // Tested after the wait, since the record may have been reset during that second.
    if (player)
        root().child("gaming_room/" + text(player->roomId) + "/" + ownId() + "/playAgain").setValue(false);
    co_await engine::WaitSeconds{1};
    // Fulfils the wait in StartOnlineGame in advance, so the rematch goes on to the scene without
    // a new signal.
    isGameReady = true;
    matchStarted_ = false;
    co_await StartOnlineGame();
}

// Withdraws from the rematch on this device: the listener goes first, so that a late answer from
// the opponent cannot raise the ready flag again.
void GameManager::CancelRestartOnlineGame() {
    logLine(QStringLiteral("TAVU_LOG_CancelRestartOnlineGame"));
    playAgainListener_.remove();
    isMatchReadyForPlayAgain = isPlayerReadyForPlayAgain = isOpponentReadyForPlayAgain = isGameReady = false;
    emit changed();
}

}  // namespace tavu::online
