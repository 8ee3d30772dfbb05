/*
 * Reads the richest accounts from the database and deals them out to a few fixed top-player
 * widgets and a list of ranked rows. Setup() starts an asynchronous read; its callback orders the
 * answer with Entries() and hands it to ClearChildren(), which drops the old rows before
 * Leaderboard() adds the new ones. The member `rank` is shared along that path: Leaderboard()
 * resets it, it is raised before each entry, and AddRow() prints whatever value it holds at that
 * moment.
 */
#include "shell/dashboard/LeaderboardScript.h"

#include "match/session/GameSession.h"
#include "online/DatabaseService.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcLeaderboard, "tavu.leaderboard")

namespace tavu::shell {

namespace {

// A missing name gives an empty string.
QString nameOf(const online::HighScore& entry) {
    return QString::fromStdString(entry.name.value_or(std::string()));
}

}  // namespace

// --- TopPlayerScript ---

void TopPlayerScript::Fill(const online::HighScore& entry, bool isOwn) {
    // The widget outlives a reload and is overwritten in place, so its properties notify. Rows are
    // replaced instead, which lets theirs be constant.
    filled_ = true;
    own_ = isOwn;
    scoreText_ = QString::number(entry.coins);
    usernameText_ = nameOf(entry);
    picture_ = LeaderboardScript::SetUserProfile(entry);
    emit changed();
}

// --- HighScoreScript ---

HighScoreScript::HighScoreScript(int rank, const online::HighScore& entry, bool highlighted, QColor color,
                                 QObject* parent)
    : QObject(parent),
      rankText_(QString::number(rank)),
      usernameText_(nameOf(entry)),
      highscoreText_(QString::number(entry.coins)),
      picture_(LeaderboardScript::SetUserProfile(entry)),
      color_(color),
      highlighted_(highlighted) {}

// --- LeaderboardScript ---

LeaderboardScript::LeaderboardScript(QObject* parent) : QObject(parent) {
    reference = online::DatabaseService::Instance()->root();
    // Created once and kept, because `topPlayers` is a constant property and QML will not read the
    // pointers again.
    for (int i = 0; i < kTopPlayers; ++i)
        ui_TopPlayers.push_back(new TopPlayerScript(this));
}

// Empty when no user is stored or the stored one has no id. Callers must test for that before
// comparing, or an entry with an empty id would pass for the player.
std::string LeaderboardScript::OwnId() {
    const auto user = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
    return user ? user->id.value_or(std::string()) : std::string();
}

void LeaderboardScript::Setup() {
    loadingPanel_ = true;
    emit changed();
    // Each call takes a new number. After two quick calls the first answer carries 1 while
    // generation_ is 2, so only the second may fill the list.
    const unsigned showing = ++generation_;
    QPointer<LeaderboardScript> self(this);
    // The order is ascending, so the last kListed entries are the richest ones.
    reference.child("users")
        .orderByChild("coins")
        .limitToLast(kListed)
        .get([self, showing](const rtdb::DatabaseError* error, const rtdb::DataSnapshot& users) {
            // `self` is tested first: the screen may be gone when the answer arrives, and
            // generation_ may then not be read.
            if (!self || showing != self->generation_)
                return;
            if (error) {
                qCWarning(lcLeaderboard).noquote() << "Fail To Load" << QString::fromStdString(error->message);
                return;
            }
            if (self->contentActive())
                self->ClearChildren(Entries(users));
        });
}

std::vector<online::HighScore> LeaderboardScript::Entries(const rtdb::DataSnapshot& users) {
    std::vector<online::HighScore> list;
    for (const auto& child : users.children()) {
        auto entry = online::parseRecord<online::HighScore>(child.rawJsonValue());
        if (!entry.name || entry.name->empty())
            entry.name = "Player";
        list.push_back(std::move(entry));
    }
    // The query gives ascending coins (equal coins by key): the richest first.
    std::reverse(list.begin(), list.end());
    return list;
}

void LeaderboardScript::ClearChildren(std::vector<online::HighScore> list) {
    // Must come first, since Leaderboard() appends to userList.
    DestroyAllChildren();
    Leaderboard(list);
}

void LeaderboardScript::DestroyAllChildren() {
    // The screen lets go of the rows first; they are deleted after the event.
    std::vector<HighScoreScript*> old;
    // After the swap rows() is already empty, so a reader woken by the signal gets no pointer that
    // is about to be deleted.
    old.swap(userList);
    emit changed();
    while (!old.empty()) {
        old.back()->deleteLater();
        old.pop_back();
    }
}

void LeaderboardScript::Leaderboard(const std::vector<online::HighScore>& list) {
    rank = 0;
    qCInfo(lcLeaderboard).noquote() << "Total Player " << list.size();
    const std::string own = OwnId();
    const QString you = match::Localised("YOU", QStringLiteral("You"));
    bool listed = false;
    // With 100 entries, indexes 0 to 2 fill the widgets as ranks 1 to 3, and index 3 becomes the
    // first row, with rank 4.
    for (std::size_t i = 0; i < list.size(); ++i) {
        ++rank;
        // A copy, because the player's name is replaced for display only.
        online::HighScore entry = list[i];
        const bool isOwn = !own.empty() && entry.id == own;
        if (isOwn) {
            entry.name = you.toStdString();
            listed = true;
        }
        if (i < ui_TopPlayers.size())
            ui_TopPlayers[i]->Fill(entry, isOwn);
        else
            AddRow(entry, isOwn);
    }
    if (!listed) {
        // Stays empty when no user is stored, and AddHighscoreItem() then adds nothing.
        std::optional<online::HighScore> row;
        if (const auto user = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL)) {
            row = online::HighScore{user->id, you.toStdString(), user->profileImage, user->avaterId,
                                    user->coins, user->loginType};
        }
        AddHighscoreItem(row);
    }
    loadingPanel_ = false;
    emit changed();
    emit filled();
}

void LeaderboardScript::AddHighscoreItem(const std::optional<online::HighScore>& row) {
    if (!row)
        return;
    // The number simply follows the list: after 100 entries the player gets 101, whatever his real
    // place is.
    ++rank;
    const std::string own = OwnId();
    AddRow(*row, !own.empty() && row->id == own);
}

void LeaderboardScript::AddRow(const online::HighScore& entry, bool isOwn) {
    userList.push_back(new HighScoreScript(rank, entry, isOwn, isOwn ? highlightColor : normalColor, this));
    emit changed();
}

// The avatar is filled in for both kinds of account; only `address` depends on the login type and
// a non-empty picture.
EntryPicture LeaderboardScript::SetUserProfile(const online::HighScore& row) {
    if (row.loginType == online::L_FACEBOOK && row.profileImage && !row.profileImage->empty())
        return {QString::fromStdString(*row.profileImage), AVATAR_ASSETS::GetMyAvatar(row.avaterId).toString()};
    return {QString(), AVATAR_ASSETS::GetMyAvatar(row.avaterId).toString()};
}

QList<QObject*> LeaderboardScript::topPlayers() const {
    return {ui_TopPlayers.begin(), ui_TopPlayers.end()};
}

QList<QObject*> LeaderboardScript::rows() const {
    return {userList.begin(), userList.end()};
}

}  // namespace tavu::shell
