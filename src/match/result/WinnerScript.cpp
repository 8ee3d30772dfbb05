/*
 * Shows the outcome of a match on the winner panel and pays the coins it earned. The two-argument
 * SetWinnerDetails stores the outcome and mode; the one without arguments later combines them with
 * GameSession to fill one of two layouts, start the stars and hand out prizes. Ordinary prizes go
 * through WinReward to a delayed wallet write, while a tournament prize is paid by the tournament
 * itself and only displayed here.
 */
#include "match/result/WinnerScript.h"

#include "engine/Engine.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchLog.h"
#include "match/session/GameSession.h"
#include "match/setup/MatchPictures.h"
#include "shell/startup/SCENE_CONSTANTS.h"

namespace tavu::match {

WinnerStarEffectAnim::WinnerStarEffectAnim(QObject* parent) : Component(parent), stars(new Sprite(this)) {
    stars->setScale(0);
}

// The running loop's id guards the start, so a second call does not add a second loop on the same
// sprite.
void WinnerStarEffectAnim::StartStarAnimation() {
    if (!loop_)
        loop_ = startTask(cycle());
}

// One round lasts 2.0 seconds: the star grows from 0, the burst comes at 0.6 s, the star vanishes
// at 1.0 s (0.6 + 0.4), and the next round begins after another 1.4 - 0.4 = 1.0 s.
engine::Task WinnerStarEffectAnim::cycle() {
    for (;;) {
        stars->setScale(0);
        engine().tweens().start({.target = stars,
                                 .property = "scale",
                                 .to = 1.0,
                                 .duration = 1.0,
                                 .ease = engine::Ease::OutBack});
        co_await engine::WaitSeconds{0.6};
        ++bursts;
        emit burst();
        co_await engine::WaitSeconds{0.4};
        stars->setScale(0);
        co_await engine::WaitSeconds{kBurstSeconds - 0.4};
    }
}

WinnerScript::WinnerScript(QObject* parent)
    : Component(parent),
      starEffect1(new WinnerStarEffectAnim(this)),
      starEffect2(new WinnerStarEffectAnim(this)) {
    setObjectName(QStringLiteral("WinnerScript"));
}

// Has to run before the panel is filled: the fill happens once, so a result stored later would not
// reach the names, texts or prizes.
void WinnerScript::SetWinnerDetails(bool isP1IsWinner_, const QString& gameMode_) {
    isP1IsWinner = isP1IsWinner_;
    gameMode = gameMode_;
    emit changed();
}

void WinnerScript::SetWinnerDetails() {
    // Filling also pays prizes, so a repeated call must stop here or the coins would be paid
    // again.
    if (filled_)
        return;
    filled_ = true;
    auto& session = GameSession::instance();
    const bool online = gameMode == QLatin1String(CONSTANTS::GM_ONLINE);
    const bool onlineCpu = gameMode == QLatin1String(CONSTANTS::GM_ONLINE_CPU);
    const bool cpu = gameMode == QLatin1String(CONSTANTS::GM_CPU);
    const bool twoPlayer = gameMode == QLatin1String(CONSTANTS::GM_2PLAYER);
    const bool tournament = gameMode == QLatin1String(CONSTANTS::GM_T_CPU);
    const bool hard = session.gameModeDifficulty == CONSTANTS::GM_HARD;

    QString name1 = session.player1Name;
    QString name2 = session.player2Name;
    // An opponent id means the names come from the user records instead of the locally entered
    // ones.
    if (!session.opponentUser.id.empty()) {
        name1 = session.loggedUser.name;
        name2 = session.opponentUser.name;
    }
    name1 = CutName(name1);
    name2 = CutName(name2);
    const QString you = Localised("YOU", QString());
    const QString userPicture = AvatarPicture(session.loggedUser.avaterId);

    // Writes through references so that both layouts share the same rules. The last branch serves
    // tournament matches and every mode not named above it.
    auto fill = [&](QString& n1, QString& i1, QString& n2, QString& i2) {
        if (online || onlineCpu) {
            i1 = userPicture;
            i2 = AvatarPicture(session.opponentUser.avaterId);
            n1 = name1;
            n2 = name2;
        } else if (twoPlayer) {
            i1 = AvatarPicture(session.player1Avatar);
            i2 = AvatarPicture(session.player2Avatar);
            n1 = name1;
            n2 = name2;
            qCInfo(lcMatch).noquote() << "Player 1:" + name1 + ", Player 2:" + name2;
        } else if (cpu) {
            i1 = userPicture;
            i2 = ComputerAvatar();
            n1 = you;
            n2 = QStringLiteral("Tavu");
        } else {
            i1 = userPicture;
            i2 = AvatarPicture(session.player2Avatar);
            n1 = you;
            n2 = Localised("OPPONENT", QString());
        }
    };

    if (isP1IsWinner) {
        // The hint flag is read only at hard difficulty, so gameScript must be set by then.
        const bool paid = hard && !gameScript->hintUsed;  // a hint forgoes the prize
        if (cpu) {
            coinsImage = paid;
            rewardText =
                paid ? QStringLiteral("+%1").arg(kHardWinPrize) : Localised("WINNER", QString()).toUpper();
        }
        player1WinnerPanel = true;
        player2WinnerPanel = false;
        fill(player1Name_1, player1Image_1, player2Name_1, player2Image_1);
        bannerText_1 = Localised("CONGRATULATIONS", QString());
        emit changed();
        if (online || onlineCpu) {
            if (session.player1WinPrize > 0)
                WinReward(session.player1WinPrize, QStringLiteral("player1Image_1"));
            // The opponent's share is added only to the session's record of them; the wallet
            // belongs to the local player.
            if (session.player2WinPrize > 0)
                session.opponentPlayer.coins += session.player2WinPrize;
        } else if (cpu && paid) {
            WinReward(kHardWinPrize, QStringLiteral("player1Image_1"));
        } else if (tournament) {
            PayTournamentPrize();
        }
        starEffect1->StartStarAnimation();
        if ((online || onlineCpu) && session.onlineResult)
            session.onlineResult->SetPlayerReward(true);
        return;
    }

    if (cpu) {
        coinsImage = false;
        rewardText = Localised("BAD_LUCK", QString());
    }
    player1WinnerPanel = false;
    player2WinnerPanel = true;
    fill(player1Name_2, player1Image_2, player2Name_2, player2Image_2);
    if (online || onlineCpu)
        bannerText_2 = Localised("OPPONENT_WON", QString());
    else if (twoPlayer)
        bannerText_2 = name2 + QLatin1Char(' ') + Localised("WON", QString());
    else if (cpu)
        bannerText_2 = QStringLiteral("Tavu ") + Localised("WON", QString());
    else
        bannerText_2 = Localised("OPPONENT_WON", QString());
    emit changed();
    // After a loss, the player's own share is paid only in the online mode; an online match
    // against the computer pays nothing here.
    if (online && session.player1WinPrize >= 1) {
        WinReward(session.player1WinPrize, QStringLiteral("player1Image_1"));
        if (session.player2WinPrize >= 1)
            session.opponentPlayer.coins += session.player2WinPrize;
    }
    if (tournament)
        PayTournamentPrize();  // a lost last match can still complete the tournament
    if (twoPlayer)
        starEffect2->StartStarAnimation();
    if ((online || onlineCpu) && session.onlineResult)
        session.onlineResult->SetPlayerReward(false);
}

// ClaimTournamentPrize has already credited the account, so this must not go through WinReward,
// which would add the prize a second time. Without a manager, or with nothing due, the panel stays
// as it was.
void WinnerScript::PayTournamentPrize() {
    ITournamentManager* manager = GameSession::instance().tournament;
    const std::int64_t prize = manager ? manager->ClaimTournamentPrize() : 0;
    if (prize <= 0)
        return;
    coinsImage = true;
    rewardText = QStringLiteral("+%1").arg(prize);
    coinsFrom = QStringLiteral("player1Image_1");
    ++coinFlights;
    emit changed();
    emit coinsFlew();
}

// The coins fly at once, but the balance changes only after kPaymentDelay, 1.5 seconds later.
// `obj` names the picture property the coins start from.
void WinnerScript::WinReward(std::int64_t winPrize, const QString& obj) {
    coinsFrom = obj;
    ++coinFlights;
    emit coinsFlew();
    engine().tasks().start(engine().servicesRoot(), AddWinReward(kPaymentDelay, winPrize));
}

// Static and given its values by copy, so it touches no panel member after the wait.
engine::Task WinnerScript::AddWinReward(double waitTime, std::int64_t winPrize) {
    co_await engine::WaitSeconds{waitTime};
    IWallet* wallet = GameSession::instance().wallet();
    if (!wallet->HasLoggedUser())
        co_return;
    // SetCoins takes an absolute balance, so the held coins are read after the wait to keep
    // changes made meanwhile: if 100 coins became 80 during the delay, a prize of 250 gives 330.
    wallet->SetCoins(wallet->HeldCoins() + winPrize);
    qCInfo(lcMatch).noquote() << QStringLiteral("prize of %1 coins paid").arg(winPrize);
}

}  // namespace tavu::match
