#pragma once
// The app-wide holder of the tournament being played: the tournament chosen
// on the list, the stage and match started from the stages screen and its
// progress row. It outlives the match screen, so the dashboard comes back to
// the stages after the match; it saves each match's result and pays the
// tournament's prize once.

#include "engine/AppService.h"
#include "match/session/GameSession.h"
#include "tournament/DataBank.h"
#include "tournament/StageWalk.h"
#include "tournament/TournamentRecords.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

namespace tavu::tournament {

class TournamentManager : public engine::AppService<TournamentManager>, public match::ITournamentManager {
    Q_OBJECT
public:
    // Preference keys: the prize of tournament <id> was paid; an entry whose
    // fee was being taken (JSON {"tournament_id", "coinsAfter"}).
    static constexpr const char* PRIZE_PAID_KEY = "tournamentPrizePaid_";
    static constexpr const char* ENTRY_PENDING_KEY = "tournamentEntryPending";

    explicit TournamentManager(QObject* parent = nullptr);
    ~TournamentManager() override;

    // The running manager; a new one (kept for the run) when there is none.
    static TournamentManager* Instance();

    bool isLoaded = false;
    std::optional<Tournament> tournament;
    std::optional<Level> level;
    std::optional<InnerLevel> innerLevel;
    std::optional<DataBank::TournamentLevelEntity> tournamentEntity;
    int curr_level_pos = -1;
    int curr_inner_level_pos = -1;

    enum class Entry { Entered, AlreadyEntered, NotEnoughCoins, Busy, Failed };
    // Enters `chosen`: takes the fee once and stores the entry row; an entry
    // already stored costs nothing. Either both happen or neither does.
    Entry EnterTournament(const Tournament& chosen);

    // The walk over the current tournament's stored results; an empty walk
    // without a tournament. Throws SQLite::Exception.
    WalkResult CurrentWalk() const;

    // The resolved beads of a match, written back into the held tournament.
    void WriteBackBeads(int lvl_id, const InnerLevel& match);

    // match::ITournamentManager
    bool HasCurrentTournament() const override { return tournament && tournamentEntity; }
    void SaveTournamentGame(bool isWon) override;
    // The prize of the current tournament is due and not paid yet.
    bool IsTournamentWon() const override;
    std::int64_t winPrize() const override { return tournament ? tournament->winPrize : 0; }
    // Pays the due prize into the account at once and marks it paid; the
    // prize paid, 0 when none was due.
    std::int64_t ClaimTournamentPrize() override;

    void SetDefault();

    // The player sees that the store failed ("SOMETHING_WRONG_TRY_AGAIN").
    static void ShowStoreFailure(const std::exception& error);

private:
    // An entry interrupted between the fee and its row is finished or dropped.
    void RecoverPendingEntry();
    bool entering_ = false;
};

// The trusted timestamp, or the device's milliseconds before trusted time runs.
std::string TrustedTimestamp();

}  // namespace tavu::tournament
