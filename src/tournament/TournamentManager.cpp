/*
 * Carries one tournament from paying its fee to paying its prize. EnterTournament journals the
 * fee, takes it and stores the entry row; the chosen tournament is then held here while its
 * matches are played. SaveTournamentGame stores the result of the current match, and CurrentWalk
 * rebuilds the standing from the stored rows, which is what decides whether the prize is due. The
 * journal and the prize mark live in the preferences, apart from the SQLite tables.
 */
#include "tournament/TournamentManager.h"

#include "accounts/SSTools.h"
#include "online/GameManager.h"
#include "shell/store/SaveLoadData.h"
#include "shell/time/WorldTimeAPI.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcTournament, "tavu.tournament")

namespace tavu::tournament {

using DataBank::TournamentLevelsDB;
using DataBank::TournamentsDB;

namespace {

// Entered and lost are both 1 but never mix: the first goes into the tournaments table, the other
// two into the match table.
constexpr int kEnteredStatus = 1;
constexpr int kLostStatus = 1;
constexpr int kWonStatus = 2;

// One mark per tournament: id 7 gives "tournamentPrizePaid_7".
std::string prizeKey(int tournamentId) {
    return TournamentManager::PRIZE_PAID_KEY + std::to_string(tournamentId);
}

}  // namespace

std::string TrustedTimestamp() {
    if (WorldTimeAPI* time = WorldTimeAPI::Instance())
        return time->GetCurrentTimestamp();
    return std::to_string(QDateTime::currentMSecsSinceEpoch());
}

// Only the first manager registers with the game session and looks for an interrupted entry.
// Recovery asks the session for its wallet, so with a journal pending the wallet has to be in
// place before the manager is built.
TournamentManager::TournamentManager(QObject* parent) : AppService(parent) {
    if (isDuplicate())
        return;
    match::GameSession::instance().tournament = this;
    RecoverPendingEntry();
}

TournamentManager::~TournamentManager() {
    // A duplicate being destroyed must not unhook the running manager from the session, hence both
    // checks.
    if (instance() == this && match::GameSession::instance().tournament == this)
        match::GameSession::instance().tournament = nullptr;
}

TournamentManager* TournamentManager::Instance() {
    if (auto* running = instance())
        return running;
    return new TournamentManager;
}

void TournamentManager::ShowStoreFailure(const std::exception& error) {
    qCWarning(lcTournament).noquote() << "the tournament store failed:" << error.what();
    accounts::SSTools::ShowMessage(
        match::Localised("SOMETHING_WRONG_TRY_AGAIN", QStringLiteral("Something went wrong, please try again!")),
        accounts::SSTools::Position::bottom, accounts::SSTools::Time::twoSecond);
}

// The order matters: look for a stored entry, check the coins, write the journal, take the fee,
// store the row, clear the journal. The held tournament is replaced only once an entry row exists,
// so a refused or failed entry leaves the previous one in place.
TournamentManager::Entry TournamentManager::EnterTournament(const Tournament& chosen) {
    if (entering_)
        return Entry::Busy;
    entering_ = true;
    // Lowers the flag on every way out, early returns and exceptions included; otherwise one
    // failed attempt would leave later ones answering Busy.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{entering_};

    try {
        TournamentsDB store;
        if (store.IsEntered(chosen.id)) {
            store.close();
            tournament = chosen;
            return Entry::AlreadyEntered;
        }
        match::IWallet* wallet = match::GameSession::instance().wallet();
        // A balance equal to the fee is enough.
        if (!wallet->HasLoggedUser() || wallet->HeldCoins() < chosen.entryFee) {
            store.close();
            return Entry::NotEnoughCoins;
        }
        // Read before the fee is taken, since both the journal and the refund are worked out from
        // it: 500 coins and a fee of 100 put 400 in the journal, and a failed row sets the balance
        // back to 500.
        const std::int64_t before = wallet->HeldCoins();
        // The journal goes first: a run that dies after the fee finishes the
        // entry when it starts again (RecoverPendingEntry).
        SaveLoadData::SetString(ENTRY_PENDING_KEY,
                                nlohmann::json{{"tournament_id", chosen.id}, {"coinsAfter", before - chosen.entryFee}}
                                    .dump());
        online::GameManager::Instance()->WithdrawAmountFromPlayer(chosen.entryFee);
        // The inner try exists for the refund alone; it rethrows so that the outer handler shows
        // the message and returns Failed.
        try {
            store.addData({._tournament_id = chosen.id, ._status = kEnteredStatus, ._timestamp = TrustedTimestamp()});
        } catch (const std::exception&) {
            wallet->SetCoins(before);  // the fee goes back
            SaveLoadData::Clear(ENTRY_PENDING_KEY);
            throw;
        }
        SaveLoadData::Clear(ENTRY_PENDING_KEY);
        store.close();
        tournament = chosen;
        qCInfo(lcTournament).noquote() << "entered tournament" << chosen.id << "for" << chosen.entryFee << "coins";
        return Entry::Entered;
    } catch (const std::exception& error) {
        ShowStoreFailure(error);
        return Entry::Failed;
    }
}

void TournamentManager::RecoverPendingEntry() {
    if (!SaveLoadData::HasKeyExits(ENTRY_PENDING_KEY))
        return;
    // With exceptions turned off, broken text parses to a discarded value, which is not an object
    // and so is dropped below with the other unusable journals.
    const auto journal = nlohmann::json::parse(SaveLoadData::GetString(ENTRY_PENDING_KEY), nullptr, false);
    if (!journal.is_object() || !journal.contains("tournament_id") || !journal["tournament_id"].is_number_integer() ||
        !journal.contains("coinsAfter") || !journal["coinsAfter"].is_number_integer()) {
        SaveLoadData::Clear(ENTRY_PENDING_KEY);
        return;
    }
    const int id = journal["tournament_id"].get<int>();
    try {
        TournamentsDB store;
        match::IWallet* wallet = match::GameSession::instance().wallet();
        // The balance is the evidence that the fee went through: with 400 in the journal, holding
        // 400 means it was taken, while 500 means the run ended before that.
        const bool feeTaken = wallet->HasLoggedUser() && wallet->HeldCoins() == journal["coinsAfter"].get<std::int64_t>();
        // The row may already be there if the run ended after storing it but before clearing the
        // journal; a second one must not be added.
        if (!store.IsEntered(id) && feeTaken) {
            store.addData({._tournament_id = id, ._status = kEnteredStatus, ._timestamp = TrustedTimestamp()});
            qCInfo(lcTournament).noquote() << "the interrupted entry of tournament" << id << "was stored";
        }
        store.close();
        SaveLoadData::Clear(ENTRY_PENDING_KEY);
    } catch (const std::exception& error) {
        // Kept for the next start.
        qCWarning(lcTournament).noquote() << "the interrupted entry could not be finished:" << error.what();
    }
}

// Each result the walk asks for opens and closes its own connection, so the answer reflects the
// file as it is now. Store exceptions are left to the caller.
WalkResult TournamentManager::CurrentWalk() const {
    if (!tournament)
        return {};
    const int id = tournament->id;
    return WalkStages(*tournament, [id](int lvl_id, int match_id) {
        TournamentLevelsDB store;
        auto status = store.SavedStatus(id, lvl_id, match_id);
        store.close();
        return status;
    });
}

// Finds the match by stage id and then match id, and copies the beads only. The separate copies in
// level and innerLevel are not touched.
void TournamentManager::WriteBackBeads(int lvl_id, const InnerLevel& match) {
    if (!tournament)
        return;
    for (Level& l : tournament->levels) {
        if (l.lvl_id != lvl_id)
            continue;
        for (InnerLevel& m : l.innerLevel)
            if (m.match_id == match.match_id) {
                m.bead1 = match.bead1;
                m.bead2 = match.bead2;
            }
    }
}

void TournamentManager::SaveTournamentGame(bool isWon) {
    qCInfo(lcTournament).noquote() << "Entry Save Called : " + QString::fromLatin1(isWon ? "True" : "False");
    if (!tournamentEntity)
        return;
    tournamentEntity->_status = isWon ? kWonStatus : kLostStatus;
    tournamentEntity->_timestamp = TrustedTimestamp();
    try {
        TournamentLevelsDB store;
        // The first saved result of a match is final.
        if (store.SavedStatus(tournamentEntity->_tournament_id, tournamentEntity->_lvl_id,
                              tournamentEntity->_match_id)) {
            qCWarning(lcTournament).noquote() << "match" << tournamentEntity->_match_id << "of stage"
                                              << tournamentEntity->_lvl_id << "has a result already";
        } else {
            store.addData(*tournamentEntity);
        }
        store.close();
    } catch (const std::exception& error) {
        ShowStoreFailure(error);
    }
}

bool TournamentManager::IsTournamentWon() const {
    if (!tournament || !innerLevel)
        return false;
    // Checked ahead of the walk, so a paid tournament is answered without opening the store.
    if (SaveLoadData::GetBoolean(prizeKey(tournament->id)))
        return false;
    try {
        if (!CurrentWalk().prizeDue)
            return false;
    } catch (const std::exception& error) {
        ShowStoreFailure(error);
        return false;
    }
    qCInfo(lcTournament) << "Tournament Completed";
    return true;
}

std::int64_t TournamentManager::ClaimTournamentPrize() {
    match::IWallet* wallet = match::GameSession::instance().wallet();
    // IsTournamentWon also guarantees that a tournament is held, which the lines below rely on
    // when they dereference it.
    if (!wallet->HasLoggedUser() || !IsTournamentWon())
        return 0;
    // Marked before paying: the prize is never paid twice.
    SaveLoadData::SetBoolean(prizeKey(tournament->id), true);
    wallet->SetCoins(wallet->HeldCoins() + tournament->winPrize);
    qCInfo(lcTournament).noquote() << "tournament prize of" << tournament->winPrize << "coins paid";
    return tournament->winPrize;
}

// Forgets the current tournament in memory only; stored rows, prize marks and a pending journal
// stay. Afterwards HasCurrentTournament is false, and −1 stands for no stage or match chosen.
void TournamentManager::SetDefault() {
    qCInfo(lcTournament) << "Tournament Default";
    tournament.reset();
    level.reset();
    innerLevel.reset();
    tournamentEntity.reset();
    curr_level_pos = -1;
    curr_inner_level_pos = -1;
    isLoaded = false;
}

}  // namespace tavu::tournament
