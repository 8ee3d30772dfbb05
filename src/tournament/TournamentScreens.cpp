/*
 * Runs the dashboard's tournament list and the stages of the tournament picked from it. The first
 * showing of the list reads the catalogue from the realtime database, and a coroutine turns the
 * sorted records into cards. Opening an entered card puts its tournament into the shared
 * TournamentManager, from which the stages panel takes its own copy and builds stage cards and
 * match rows. Pressing play on a row copies stage, match and beads into the manager and the
 * GameSession before the match scene is opened, so both must be filled first. The manager also
 * carries the state that reopens the right stage afterwards.
 */
#include "tournament/TournamentScreens.h"

#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/session/GameSession.h"
#include "match/setup/MatchPictures.h"
#include "online/GameManager.h"
#include "online/records/Records.h"
#include "services/connectivity/Alerts.h"
#include "services/connectivity/NetworkConnection.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "tournament/TournamentManager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTournamentScreens, "tavu.tournament.screens")

namespace tavu::tournament {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

void showAlert(const char* name) {
    Alerts::Show(QString::fromLatin1(name));
}

// The stored user record's coins (0 before a login).
std::int64_t storedCoins() {
    const auto user = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
    return user ? user->coins : 0;
}

}  // namespace

// --- TournamentDetailsScript ---

TournamentDetailsScript::TournamentDetailsScript(const Tournament& t, QObject* parent)
    : QObject(parent),
      tournament(t),
      title(text(t.title)),
      desc(text(t.desc)),
      image(t.url ? text(*t.url) : QString()),
      entryFee(QString::number(t.entryFee)),
      winPrize(QString::number(t.winPrize)) {}

// The signal fires only on a real change, so repeating the same state causes no redraw.
void TournamentDetailsScript::setEntered(bool entered) {
    if (bottom_tournament_state == entered)
        return;
    bottom_tournament_state = entered;
    emit changed();
}

// --- T_InnerLevelScript ---

T_InnerLevelScript::T_InnerLevelScript(const Level& lvl, const MatchRowState& row, int levelPos, int innerPos,
                                       QObject* parent)
    : QObject(parent),
      level(lvl),
      innerLevel(row.match),
      level_pos(levelPos),
      inner_level_pos(innerPos),
      stageTitleText(text(row.match.title)),
      playText(text(row.text.value_or(StageTexts::PLAY))),
      colour(row.colour ? QString::fromLatin1(ColourName(*row.colour)) : QString()),
      interactive(row.interactive) {
    // The player's bead, or his own chosen one; the computer's differs from
    // it when both are left to the game.
    if (innerLevel.bead1 == -1)
        innerLevel.bead1 = SaveLoadData::GetInt(SHA_PREF::BEAD_ID);
    // The player's -1 has been replaced by now, so this holds only if the stored bead id is itself
    // -1. With a stored bead of 5, a record of -1/-1 becomes 5/-1 and bead2 stays open; a record
    // of 3/-1 stays 3/-1 in the same way.
    if (innerLevel.bead2 == -1 && innerLevel.bead2 == innerLevel.bead1)
        innerLevel.bead2 = BEAD_ASSETS::GetRandomBeed(innerLevel.bead1);
    // The pictures the match itself shows for these ids.
    bead1 = match::BeadPicture(innerLevel.bead1);
    // Still -1: the match draws the computer's bead when it starts.
    bead2 = innerLevel.bead2 == -1 ? QString() : match::BeadPicture(innerLevel.bead2);
    // Building a row has this side effect: the resolved ids are handed to the manager together
    // with the stage's id, when a manager exists.
    if (auto* manager = TournamentManager::instance())
        manager->WriteBackBeads(level.lvl_id, innerLevel);
}

// Does nothing for a row that is not interactive or when the manager holds no tournament, whose id
// the entity needs.
void T_InnerLevelScript::PlayGame() {
    if (!interactive)
        return;
    auto* manager = TournamentManager::Instance();
    if (!manager->tournament)
        return;
    // The list's GetTournaments reads this flag and then leaves the stages panel as it is.
    manager->isLoaded = true;
    manager->tournamentEntity = DataBank::TournamentLevelEntity{._tournament_id = manager->tournament->id,
                                                               ._lvl_id = level.lvl_id,
                                                               ._match_id = innerLevel.match_id,
                                                               ._status = 0,
                                                               ._timestamp = {}};
    // These are copies, because the row and its card are deleted at the next rebuild while the
    // manager's values must outlast them.
    manager->level = level;
    manager->innerLevel = innerLevel;
    manager->curr_level_pos = level_pos;
    manager->curr_inner_level_pos = inner_level_pos;

    auto& session = match::GameSession::instance();
    session.gameModeDifficulty = MatchDifficulty(innerLevel);
    session.player1Beed = innerLevel.bead1;
    // May still be -1, which leaves the computer's bead to be drawn by the match.
    session.player2Beed = innerLevel.bead2;
    session.player2Avatar = AVATAR_ASSETS::GetRandomAvatar(-1);
    if (auto* engine = engine::Engine::current())
        engine->screens().openInBackground(QString::fromLatin1(SCENE_CONSTANTS::TOURNAMENT_SCENE));
    qCInfo(lcTournamentScreens) << "Start Tournament Game";
}

// --- T_LevelsScript ---

T_LevelsScript::T_LevelsScript(const StageState& stage, QObject* parent)
    : QObject(parent), level(stage.level), title(text(stage.level.title)), desc(text(stage.header)),
      colour(QString::fromLatin1(ColourName(stage.colour))) {
    // At most four rows count towards the height. Three matches give 4 * 150 + 40 * 3 + 150 = 870;
    // six are cut to four and give 5 * 150 + 160 + 150 = 1060; none give 300.
    const int n = std::min<int>(int(stage.level.innerLevel.size()), kMaxRowsShown);
    height = (n + 1) * kMatchRowHeight + 40 * n + 150;
    auto* manager = TournamentManager::instance();
    // Replaces the member's default of true: a card starts open only if its stage is the one the
    // manager holds, as set by PlayGame. Without a manager or a stage in it, the card starts
    // closed.
    isExpanded = manager && manager->level && manager->level->lvl_id == level.lvl_id;
}

void T_LevelsScript::ExpandUI() {
    isExpanded = !isExpanded;
    emit changed();
}

// The property is CONSTANT and has no change signal, so the rows must all be in `matches` before a
// view can see the card. SetTournamentStages adds them before it puts the card into stageCards.
QVariantList T_LevelsScript::matchesList() const {
    QVariantList list;
    for (auto* m : matches)
        list.append(QVariant::fromValue<QObject*>(m));
    return list;
}

// --- ResetTournamentBackButton ---

void ResetTournamentBackButton::ResetTournamentVal() {
    // The manager is reset before the signal goes out, so the slots on `reset`, such as the
    // panel's Hide, already run with the cleared state.
    if (auto* manager = TournamentManager::instance())
        manager->SetDefault();
    emit reset();
}

// --- CustomTStagesScrollSnap ---

CustomTStagesScrollSnap::CustomTStagesScrollSnap(QObject* parent)
    : Component(parent), carousel(new ScrollSnap(kCardSpacing, this)), back(new ResetTournamentBackButton(this)) {
    connect(back, &ResetTournamentBackButton::reset, this, &CustomTStagesScrollSnap::Hide);
    connect(carousel, &ScrollSnap::itemClicked, this, [this] { OnItemClick(); });
}

QVariantList CustomTStagesScrollSnap::stagesList() const {
    QVariantList list;
    for (auto* s : stageCards)
        list.append(QVariant::fromValue<QObject*>(s));
    return list;
}

void CustomTStagesScrollSnap::Show() {
    shown_ = true;
    emit changed();
    GetTournaments();
}

void CustomTStagesScrollSnap::Hide() {
    shown_ = false;
    emit changed();
}

// Takes a copy of the manager's tournament for the title, the picture and the fee check; the
// stages themselves come later from CurrentWalk.
void CustomTStagesScrollSnap::GetTournaments() {
    ui_LoadingPanel = true;
    emit changed();
    auto* manager = TournamentManager::Instance();
    myTournament = manager->tournament;
    if (!myTournament)
        return;
    tournamentTitle = text(myTournament->title);
    tournamentImage = myTournament->url ? text(*myTournament->url) : QString();
    emit changed();
    // A rebuild may still be in one of its waits. Stopping it keeps two tasks from adding their
    // cards to the same stageCards.
    stopTask(buildTask_);
    buildTask_ = startTask(SetTournamentStages());
}

// Views may still hold these pointers, so deletion is left to the event loop, and `changed` lets
// the views drop the cards first.
void CustomTStagesScrollSnap::clearCards() {
    for (auto* card : stageCards)
        card->deleteLater();
    stageCards.clear();
    emit changed();
}

engine::Task CustomTStagesScrollSnap::SetTournamentStages() {
    clearCards();
    co_await engine::WaitFrames{1};  // the old cards are gone before the new ones come
    co_await engine::WaitSeconds{kRebuildWait};

    auto* manager = TournamentManager::Instance();
    WalkResult walk;
    // The old cards are already gone, so a failed read leaves the panel empty with the loading
    // cover lifted, and stagesBuilt is not emitted.
    try {
        walk = manager->CurrentWalk();
    } catch (const std::exception& error) {
        TournamentManager::ShowStoreFailure(error);
        ui_LoadingPanel = false;
        emit changed();
        co_return;
    }
    int open = -1;
    for (std::size_t i = 0; i < walk.stages.size(); ++i) {
        const StageState& stage = walk.stages[i];
        auto* card = new T_LevelsScript(stage, this);
        for (std::size_t j = 0; j < stage.matches.size(); ++j) {
            const MatchRowState& row = stage.matches[j];
            // The card is the row's parent, so deleting the card deletes its rows too.
            card->matches.push_back(new T_InnerLevelScript(stage.level, row, int(i), int(j), card));
            if (row.interactive && open < 0)
                open = int(i);
        }
        // An expanded stage wins over the first one with a playable row. If stage 0 has such a row
        // and stage 2 is expanded, `open` goes from 0 to 2; if stage 0 is expanded, a playable row
        // in stage 1 no longer changes it. With neither, the jump below goes to card 0.
        if (card->isExpanded)
            open = int(i);
        stageCards.push_back(card);
    }
    ui_LoadingPanel = false;
    carousel->setCount(int(stageCards.size()));
    carousel->JumpTo(std::max(open, 0));
    emit changed();
    emit stagesBuilt();
}

// Raises alerts and nothing else: no match starts and no coins move here. A missing user record
// counts as too few coins.
void CustomTStagesScrollSnap::OnItemClick() {
    if (!NetworkConnection::IsConnected()) {
        showAlert(Alerts::NO_CONNECTION_ALERT);
        return;
    }
    const auto user = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
    if (myTournament && (!user || user->coins < myTournament->entryFee))
        showAlert(Alerts::NO_ENOUGH_COINS);
}

// --- CustomTournamentScrollSnap ---

CustomTournamentScrollSnap::CustomTournamentScrollSnap(QObject* parent)
    : Component(parent),
      carousel(new ScrollSnap(kCardSpacing, this)),
      ui_TournamentLevelsPanel(new CustomTStagesScrollSnap(this)) {
    // The selected card and the previous and next buttons are derived from the carousel's index
    // but notify through `changed`, so a new selection has to be passed on.
    connect(carousel, &ScrollSnap::selectedChanged, this, &CustomTournamentScrollSnap::changed);
    connect(carousel, &ScrollSnap::itemClicked, this, [this] { OnItemClick(); });
    TournamentManager::Instance();
}

QVariantList CustomTournamentScrollSnap::cardsList() const {
    QVariantList list;
    for (auto* c : cards)
        list.append(QVariant::fromValue<QObject*>(c));
    return list;
}

QObject* CustomTournamentScrollSnap::selectedCard() const {
    const int i = carousel->selectedIndex();
    // The check matters during a reload: GenerateTournaments empties `cards` and emits `changed`
    // before the carousel gets its new count.
    return i >= 0 && i < int(cards.size()) ? cards[std::size_t(i)] : nullptr;
}

void CustomTournamentScrollSnap::Show() {
    shown_ = true;
    emit changed();
    if (!requested_) {
        // Set before the answer arrives, so showing the panel again during the read does not start
        // a second one.
        requested_ = true;
        GetTournaments();
    }
    // Has no effect until the cards are loaded; GenerateTournaments makes the same call once they
    // are.
    SetTournamentBasedOnCoins();
}

void CustomTournamentScrollSnap::Hide() {
    shown_ = false;
    // Otherwise the confirmation would still be up at the next showing.
    ui_ConfirmAlertPanel = false;
    emit changed();
}

void CustomTournamentScrollSnap::Close() {
    ui_TournamentLevelsPanel->Hide();
    Hide();
    emit closed();
}

void CustomTournamentScrollSnap::GetTournaments() {
    ui_ConfirmAlertPanel = false;
    // Coming back from a match the stages stay open over the list.
    auto* manager = TournamentManager::Instance();
    if (!manager->isLoaded)
        ui_TournamentLevelsPanel->Hide();
    reference = online::GameManager::Instance()->reference();
    reference.keepSynced(true);
    ui_LoadingPanel = true;
    emit changed();
    // The answer can arrive after the panel is destroyed; the QPointer is then null and the
    // callback leaves at once.
    QPointer<CustomTournamentScrollSnap> self(this);
    reference.child("tournaments").orderByChild("order").get([self](const rtdb::DatabaseError* error,
                                                                      const rtdb::DataSnapshot& snapshot) {
        if (!self)
            return;
        if (error) {
            qCWarning(lcTournamentScreens).noquote() << "Fail To Load" << QString::fromStdString(error->message);
            return;
        }
        qCInfo(lcTournamentScreens) << "Loaded";
        std::vector<std::string> children;
        for (const auto& child : snapshot.children())
            children.push_back(child.rawJsonValue());
        // The database order is only the starting point. Children A, B, C with orders 1, 2, 2 are
        // reversed to C, B, A and then sorted to A, C, B.
        self->startTask(self->GenerateTournaments(SortTournaments(children)));
    });
}

// The list is taken by value because it is used after the first co_await, when the caller's
// temporary no longer exists.
engine::Task CustomTournamentScrollSnap::GenerateTournaments(std::vector<Tournament> tournaments) {
    for (auto* card : cards)
        card->deleteLater();
    cards.clear();
    emit changed();
    co_await engine::WaitFrames{1};

    myTournaments = std::move(tournaments);
    for (const Tournament& t : myTournaments) {
        auto* card = new TournamentDetailsScript(t, this);
        // A store failure is shown to the player but does not drop the card: it is still added, as
        // not entered. Cards and myTournaments therefore keep the same indexes, which the
        // selection by coins relies on.
        try {
            DataBank::TournamentsDB store;
            card->setEntered(store.IsEntered(t.id));
            store.close();
        } catch (const std::exception& error) {
            TournamentManager::ShowStoreFailure(error);
        }
        cards.push_back(card);
    }
    ui_LoadingPanel = false;
    // Must come before SetTournamentBasedOnCoins, which returns early while this is false.
    loaded_ = true;
    carousel->setCount(int(cards.size()));
    SetTournamentBasedOnCoins();
    emit changed();
    emit tournamentsLoaded();
}

void CustomTournamentScrollSnap::SetTournamentBasedOnCoins() {
    if (!loaded_)
        return;
    const std::int64_t coins = storedCoins();
    int selected = -1;
    // Picks the last card in list order whose fee is strictly below the coins, not the dearest
    // one. With 500 coins and fees 100, 300, 500 the result is index 1, as 500 < 500 fails; with
    // fees 100, 900, 200 it is index 2. If none qualifies, the current selection stays.
    for (std::size_t i = 0; i < myTournaments.size(); ++i)
        if (myTournaments[i].entryFee < coins)
            selected = int(i);
    carousel->JumpTo(selected >= 0 ? selected : carousel->selectedIndex());
    emit changed();
}

void CustomTournamentScrollSnap::OnItemClick() {
    if (!NetworkConnection::IsConnected()) {
        showAlert(Alerts::NO_CONNECTION_ALERT);
        return;
    }
    auto* card = qobject_cast<TournamentDetailsScript*>(selectedCard());
    if (!card)
        return;
    try {
        DataBank::TournamentsDB store;
        // Entry is asked of the store at each click, not taken from the card's flag, which is a
        // copy from loading time. If the store throws, neither panel opens.
        const bool entered = store.IsEntered(card->tournament.id);
        store.close();
        if (entered) {
            // Must be set before Show, which copies the manager's tournament straight away.
            TournamentManager::Instance()->tournament = card->tournament;
            ui_TournamentLevelsPanel->Show();
        } else {
            ui_ConfirmAlertPanel = true;
            emit changed();
        }
    } catch (const std::exception& error) {
        TournamentManager::ShowStoreFailure(error);
    }
}

// The confirmation's yes. The stages panel shows whatever tournament the manager holds, and this
// method does not set it, so it depends on EnterTournament for that.
void CustomTournamentScrollSnap::IsPlayerInTournament() {
    auto* card = qobject_cast<TournamentDetailsScript*>(selectedCard());
    if (!card)
        return;
    using Entry = TournamentManager::Entry;
    switch (TournamentManager::Instance()->EnterTournament(card->tournament)) {
        case Entry::Entered:
        case Entry::AlreadyEntered:
            card->setEntered(true);
            ui_ConfirmAlertPanel = false;
            emit changed();
            ui_TournamentLevelsPanel->Show();
            break;
        case Entry::NotEnoughCoins:
            ui_ConfirmAlertPanel = false;
            emit changed();
            showAlert(Alerts::NO_ENOUGH_COINS);
            break;
        // The confirmation stays up in these two cases, so the player can press again or cancel.
        case Entry::Busy:
        case Entry::Failed:
            break;
    }
}

void CustomTournamentScrollSnap::CancelConfirm() {
    // Opening the confirmation changed nothing but this flag, so there is nothing else to undo.
    ui_ConfirmAlertPanel = false;
    emit changed();
}

}  // namespace tavu::tournament
