#include "match/session/GameSession.h"

#include "services/localization/LanguageManager.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QDateTime>

namespace tavu::match {

std::int64_t LocalWallet::HeldCoins() const {
    return SaveLoadData::GetLong(SHA_PREF::COINS);
}

void LocalWallet::SetCoins(std::int64_t coins) {
    SaveLoadData::SetLong(SHA_PREF::COINS, coins);
}

GameSession& GameSession::instance() {
    static GameSession session;
    return session;
}

// Defaults are copied field by field, so a new session field needs its own line here. Coins in the
// local store are not touched.
void GameSession::reset() {
    GameSession fresh;
    fresh.wallet_ = nullptr;
    gameMode = fresh.gameMode;
    gameModeDifficulty = fresh.gameModeDifficulty;
    player1Name = fresh.player1Name;
    player2Name = fresh.player2Name;
    player1Beed = player2Beed = player1Avatar = player2Avatar = -1;
    selectedCity = {};
    playerId.clear();
    loggedUser = opponentUser = opponentPlayer = {};
    player1WinPrize = player2WinPrize = 0;
    messaging = nullptr;
    tournament = nullptr;
    onlineResult = nullptr;
    onlineScreenParts = {};
    wallet_ = nullptr;
    random = nullptr;
    wallClockSeconds = {};
}

// Never null: the local wallet answers until another is set.
IWallet* GameSession::wallet() {
    return wallet_ ? wallet_ : &localWallet_;
}

std::int64_t GameSession::nowSeconds() const {
    return wallClockSeconds ? wallClockSeconds() : QDateTime::currentSecsSinceEpoch();
}

// An empty translation counts as missing and gives the fallback too.
QString Localised(const char* key, const QString& fallback) {
    const auto* lang = MLS::LanguageManager::instance();
    if (!lang)
        return fallback;
    const QString text = lang->getString(QString::fromLatin1(key), QString());
    return text.isEmpty() ? fallback : text;
}

// Shorter names come back whole; "Alexandria Smith" becomes "Alexandria".
QString CutName(const QString& name) {
    return name.left(10);
}

}  // namespace tavu::match
