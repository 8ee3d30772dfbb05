/*
 * Runs the search for an opponent, from opening the panel to releasing the match. Show() resets
 * the panel and sets isRefresh, and the next update() starts SetupProfile and BackBtnTimer as
 * tasks. SetupProfile waits in turn for the chosen city, the logged user and the opponent to
 * appear in GameManager, replaying the avatar reel during the search. It then starts the coin
 * animation, takes the entry fee and, after a delay, sets isGameReady. Going back stops these
 * tasks and is refused once the opponent is shown.
 */
#include "online/screens/MatchMaking.h"

#include "cpu/random_source.h"
#include "engine/Engine.h"
#include "match/session/GameSession.h"
#include "match/timer/CoinAnims.h"
#include "online/GameManager.h"
#include "shell/catalogue/CosmeticAssets.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMatchMaking, "tavu.online.matchmaking")

namespace tavu::online {

QString UserPicture(const User& user) {
    if (user.loginType != L_FACEBOOK || !user.profileImage || user.profileImage->empty())
        return AVATAR_ASSETS::GetMyAvatar(user.avaterId).toString();
    return QString::fromStdString(*user.profileImage);
}

namespace {

QString NameOr(const NullableString& name, const QString& fallback) {
    return name && !name->empty() ? QString::fromStdString(*name) : fallback;
}

}  // namespace

MatchMaking::MatchMaking(cpu::RandomSource* random, QObject* parent)
    : Component(parent), random_(random) {
    if (!random_) {
        // Without a source from the caller the panel owns one, so random_ is set from here on. A
        // source passed in stays the caller's and must outlive the panel.
        ownRandom_ = std::make_unique<cpu::SeededRandom>(cpu::SeededRandom::FromClock());
        random_ = ownRandom_.get();
    }
    coinBoxAnim = new match::CoinBoxAnim(*random_, this);
    // Both sides' coins fly into the pot between the two players.
    coinBoxAnim->player1Origin = {0.23, 0.34};
    coinBoxAnim->player2Origin = {0.77, 0.34};
    coinBoxAnim->player1Target = coinBoxAnim->player2Target = {0.5, 0.57};
    GenerateAvatar();
}

MatchMaking::~MatchMaking() = default;

QObject* MatchMaking::coinBoxObject() const {
    return coinBoxAnim;
}
QObject* MatchMaking::waitingTimerObject() const {
    return OnlineWaitingTimer::Instance();
}

void MatchMaking::GenerateAvatar() {
    for (const auto& [id, picture] : AVATAR_ASSETS::avatars())
        itemImages.append(picture.toString());
}

void MatchMaking::Show() {
    // Comes first because it clears isRefresh, which is set again just below. It also ends the
    // tasks of an earlier opening, which would otherwise run beside the new ones.
    stopPanelTasks();
    matchingPage = true;
    isRefresh = true;
    cancelBtn = true;
    scrollView = true;
    reelPosition = 1.0;
    opponentShown_ = false;
    opponentUser.reset();
    player2Img.clear();
    player2Name = QStringLiteral("Player 2");
    coinBoxAnim->potFull = false;
    emit coinBoxAnim->potChanged();
    emit changed();
}

void MatchMaking::update(double) {
    isOpponentReady = false;
    if (!isRefresh)
        return;
    loadingBar = 0.0;
    emit progressed();
    profileTask_ = startTask(SetupProfile());
    backTask_ = startTask(BackBtnTimer());
    // Cleared so that one Show() starts the tasks once and not on each frame.
    isRefresh = false;
}

void MatchMaking::stopPanelTasks() {
    stopTask(profileTask_);
    stopTask(backTask_);
    stopTask(scrollTask_);
    isRefresh = false;
}

void MatchMaking::BackButtonClicked() {
    // Either cancel button admits the click: the panel's own, which goes away when the loading bar
    // is full, or the one of the waiting clock.
    if (!matchingPage || opponentShown_ || !(cancelBtn || OnlineWaitingTimer::Instance()->cancelButton()))
        return;
    GameManager::Instance()->PlayerCancelledSearch();
    stopPanelTasks();
    matchingPage = false;
    citySelectionPage = true;
    emit changed();
}

// Fills at 15 units per second, so the cancel button goes after about 6.7 s. SetupProfile sets the
// counter to 100 to make this loop end early.
engine::Task MatchMaking::BackBtnTimer() {
    backBtnTimerCount = 0.0;
    for (;;) {
        co_await engine::WaitFrames{1};
        if (backBtnTimerCount >= 100.0) {
            cancelBtn = false;
            emit changed();
            co_return;
        }
        backBtnTimerCount += kBackBtnRate * engine().clock().deltaTime();
        loadingBar = std::min(1.0, backBtnTimerCount / 100.0);
        emit progressed();
    }
}

engine::Task MatchMaking::AutoScroll(double startPosition, double endPosition, double duration) {
    double t = 0.0;
    for (;;) {
        // The clamp makes the last frame land exactly on endPosition, although t usually steps
        // past 1. The duration is a divisor below and must not be zero.
        reelPosition = startPosition + (endPosition - startPosition) * std::clamp(t, 0.0, 1.0);
        emit progressed();
        if (t >= 1.0)
            co_return;
        co_await engine::WaitFrames{1};
        t += engine().clock().deltaTime() / duration;
    }
}

engine::Task MatchMaking::SetupProfile() {
    GameManager* manager = GameManager::Instance();

    // (Conditions are named locals: g++ 12 mishandles capturing temporaries in co_await.)
    const engine::WaitUntil citySet{[manager] { return manager->selectedCity.has_value(); }};
    co_await citySet;
    selectedCity = manager->selectedCity;
    winPrize = QString::number(selectedCity->winAmt);
    entryFee = QString::number(selectedCity->entryAmt);
    totalPlayers = QString::number(random_->Range(kMinPlayers, kMaxPlayers));
    emit changed();

    const engine::WaitUntil userSet{[manager] { return manager->loggedUser().has_value(); }};
    co_await userSet;
    loggedUser = manager->loggedUser();
    player1Img = UserPicture(*loggedUser);
    const QString player1 = match::Localised("PLAYER_1", QString());
    player1Name = NameOr(loggedUser->name, player1.isEmpty() ? QStringLiteral("Player 1") : player1);
    player2Name = QStringLiteral("Player 2");
    emit changed();

    while (!manager->opponentUser && manager->waitingTime > 0) {
        // The previous pass is stopped before the next begins, so only one task at a time writes
        // reelPosition.
        stopTask(scrollTask_);
        scrollTask_ = startTask(AutoScroll(1.0, 0.0, kReelSeconds));
        // A pass of the reel, cut short when the opponent is known.
        const double passEnd = engine().clock().time() + kReelSeconds;
        const engine::WaitUntil passDone{[this, manager, passEnd] {
            // The small tolerance keeps a clock sum that lands a rounding error short of passEnd
            // from costing another frame.
            return manager->opponentUser.has_value() || engine().clock().time() >= passEnd - 1e-6;
        }};
        co_await passDone;
    }
    if (!manager->opponentUser) {
        // The waiting clock ran out first: the reel stops and the waiting
        // clock offers its cancel button. A pairing or substitute that still
        // comes is shown and released like one in time.
        stopTask(scrollTask_);
        qCInfo(lcMatchMaking) << "the waiting clock ran out before an opponent was shown";
    }
    scrollView = false;
    emit changed();
    const engine::WaitUntil opponentSet{[manager] { return manager->opponentUser.has_value(); }};
    co_await opponentSet;

    startTask(coinBoxAnim->ShowCoinAnimation(0.0));
    // The fee is taken only here, after the opponent is known, so a search cancelled before this
    // point costs nothing.
    TakeEntryFeeFromUser(selectedCity->entryAmt);
    // Ends BackBtnTimer at its next frame, which hides the cancel button.
    backBtnTimerCount = 100.0;
    opponentUser = manager->opponentUser;
    player2Img = UserPicture(*opponentUser);
    player2Name = NameOr(opponentUser->name, QStringLiteral("Player 2"));
    opponentShown_ = true;
    emit changed();

    co_await engine::WaitSeconds{kReleaseDelay};
    manager->isGameReady = true;
}

void MatchMaking::TakeEntryFeeFromUser(std::int64_t fee) {
    match::IWallet* wallet = match::GameSession::instance().wallet();
    if (!wallet->HasLoggedUser()) {
        qCWarning(lcMatchMaking) << "no account to take the entry fee from";
        return;
    }
    const std::int64_t held = wallet->HeldCoins();
    // With 1000 coins held and a fee of 600, the wallet is set to 400. Whether the fee can be paid
    // is not tested here; CustomCityScrollSnap::OnItemClick tests it before the city is chosen.
    wallet->SetCoins(held - fee);
    ++feesTaken_;
    qCInfo(lcMatchMaking).noquote() << QStringLiteral("entry fee of %1 coins taken (%2 held)").arg(fee).arg(held);
}

}  // namespace tavu::online
