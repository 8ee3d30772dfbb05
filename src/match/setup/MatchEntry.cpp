/*
 * Carries the player's choices on the dashboard into a match. The pickers turn a dragged strip
 * into one chosen item: a bead choice goes to the set-up panel, an avatar choice straight into the
 * session. The panel copies names and bead ids into the session when play is pressed, while a
 * match against the computer skips the panel and fills the session itself. In both cases the
 * session is written before the screen is opened, so the new screen can read a finished set-up.
 */
#include "match/setup/MatchEntry.h"

#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/session/GameSession.h"
#include "match/setup/MatchPictures.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavu::match {

// ---- Picker ----------------------------------------------------------------

PlayerNameSelScript::PlayerNameSelScript(Kind kind_, bool isPlayer1_, OfflinePlayerName* panel)
    : Component(panel), kind(kind_), isPlayer1(isPlayer1_), panel_(panel) {
    // Bead and avatar ids both run without gaps, so the item at index i has the id first + i. With
    // the ranges 101..128 and 101..113 a picker holds 28 beads or 13 avatars.
    const int first = kind == BeadPicker ? kFirstBeadId : kFirstAvatarId;
    const int last = kind == BeadPicker ? kLastBeadId : kLastAvatarId;
    startingBeedID = first;
    for (int id = first; id <= last; ++id)
        itemImages.append(kind == BeadPicker ? BeadPicture(id) : AvatarPicture(id));
    btnLength = int(itemImages.size());
    for (int i = 0; i < btnLength; ++i)
        itemIds.append(startingBeedID + i);
    // Distance between the left edges of two neighbours: 10 + 160 = 170 pixels. The item at index
    // i is centred when stripX_ is -i * 170.
    btnDistance = xOffset + kItemWidth;
}

QVariantList PlayerNameSelScript::items() const {
    QVariantList list;
    for (int i = 0; i < btnLength; ++i)
        list.append(
            QVariantMap{{QStringLiteral("id"), itemIds[i]}, {QStringLiteral("image"), itemImages[i]}});
    return list;
}

// Only the first call picks the middle item; later calls return early, so reopening a picker keeps
// the earlier choice. For 28 beads the middle is index 14, id 115, with the strip at -14 * 170 =
// -2380.
void PlayerNameSelScript::Show() {
    if (shown_)
        return;
    shown_ = true;
    _currentPage = btnLength / 2;
    stripX_ = -_currentPage * btnDistance;
    // Applied here because update() applies a choice only while the strip glides, and the strip
    // already rests on its target.
    applyChoice();
    emit changed();
}

void PlayerNameSelScript::setDragging(bool on) {
    if (dragging == on)
        return;
    dragging = on;
    emit changed();
}

void PlayerNameSelScript::dragBy(double dx) {
    // Keeps the strip between the first item (0) and the last, -27 * 170 = -4590 for beads. The
    // list must not be empty, or the lower bound would lie above the upper one.
    stripX_ = std::clamp(stripX_ + dx, -double((btnLength - 1) * btnDistance), 0.0);
    emit changed();
}

// Finds the item nearest the centre each frame and, once the finger is off, glides the strip to
// it. During a drag only the current page follows the strip; the choice itself is written while
// gliding.
void PlayerNameSelScript::update(double deltaTime) {
    if (!shown_ || btnLength == 0)
        return;
    double nearest = std::numeric_limits<double>::max();
    int page = _currentPage;
    for (int i = 0; i < btnLength; ++i) {
        const double distance = std::abs(i * btnDistance + stripX_);
        // With <= a tie goes to the later item: at stripX_ -85 the items 0 and 1 are both 85 away
        // and item 1 wins.
        if (distance <= nearest) {
            nearest = distance;
            page = i;
        }
    }
    const bool moved = page != _currentPage;
    _currentPage = page;
    if (!dragging) {
        const double target = -_currentPage * btnDistance;
        if (std::abs(target - stripX_) > 1e-3) {
            // Covers a share of the remaining way, 8% for a 0.016 s frame, so the glide slows
            // towards the end. The cap of 1.0 stops a frame longer than 0.2 s from overshooting
            // the target.
            stripX_ += (target - stripX_) * std::min(1.0, 5 * deltaTime);
            applyChoice();
            emit changed();
            return;
        }
    }
    if (moved)
        emit changed();
}

// Writes picture and id for this picker's side. Beads wait in the panel until PlayBtnClick(),
// while avatars reach the session at once and so stay chosen even if the panel is cancelled.
void PlayerNameSelScript::applyChoice() {
    const int id = itemIds.value(_currentPage, startingBeedID);
    const QString picture = itemImages.value(_currentPage);
    auto& session = GameSession::instance();
    if (kind == BeadPicker) {
        (isPlayer1 ? panel_->player1BeedImage : panel_->player2BeedImage) = picture;
        (isPlayer1 ? panel_->player1BeedID : panel_->player2BeedID) = id;
    } else {
        (isPlayer1 ? panel_->player1AvatarImage : panel_->player2AvatarImage) = picture;
        (isPlayer1 ? session.player1Avatar : session.player2Avatar) = id;
    }
    // The fields were set directly from C++, which emits nothing, so the panel has to signal the
    // change for bound views to refresh.
    panel_->notify();
}

// ---- Set-up panel ----------------------------------------------------------

OfflinePlayerName::OfflinePlayerName(QObject* parent)
    : QObject(parent),
      player1BeedSelection(new PlayerNameSelScript(PlayerNameSelScript::BeadPicker, true, this)),
      player1AvatarSelection(new PlayerNameSelScript(PlayerNameSelScript::AvatarPicker, true, this)),
      player2BeedSelection(new PlayerNameSelScript(PlayerNameSelScript::BeadPicker, false, this)),
      player2AvatarSelection(new PlayerNameSelScript(PlayerNameSelScript::AvatarPicker, false, this)) {
    setObjectName(QStringLiteral("OfflinePlayerName"));
    instance_ = this;
    const auto& session = GameSession::instance();
    // Only the pictures start at 101 and 120; the bead ids stay -1 until that side's bead picker
    // is first shown.
    player1BeedImage = BeadPicture(101);
    player2BeedImage = BeadPicture(120);
    player1AvatarImage = AvatarPicture(session.player1Avatar);
    player2AvatarImage = AvatarPicture(session.player2Avatar);
}

OfflinePlayerName::~OfflinePlayerName() {
    // A newer panel may have registered itself meanwhile; its pointer must survive the end of the
    // older one.
    if (instance_ == this)
        instance_ = nullptr;
}

void OfflinePlayerName::Open() {
    player1InputField = QString::fromStdString(SaveLoadData::GetString(SHA_PREF::PLAYER_1_NAME));
    player2InputField = QString::fromStdString(SaveLoadData::GetString(SHA_PREF::PLAYER_2_NAME));
    // All four pickers start closed, but the items chosen in them earlier are kept.
    player1BeedSelectionPanel = player1AvatarSelectionPanel = false;
    player2BeedSelectionPanel = player2AvatarSelectionPanel = false;
    namingSelPanel = true;
    emit changed();
}

void OfflinePlayerName::PlayBtnClick() {
    auto& session = GameSession::instance();
    // A name of blanks only removes the stored entry, so the default "Player 1" or "Player 2" is
    // used for the match without ever being saved. Any other name is stored as typed, outer spaces
    // included.
    auto keep = [](std::string_view key, const QString& typed) {
        if (typed.trimmed().isEmpty())
            SaveLoadData::Clear(key);
        else
            SaveLoadData::SetString(key, typed.toStdString());
    };
    keep(SHA_PREF::PLAYER_1_NAME, player1InputField);
    keep(SHA_PREF::PLAYER_2_NAME, player2InputField);
    session.player1Name =
        player1InputField.trimmed().isEmpty() ? QStringLiteral("Player 1") : player1InputField;
    session.player2Name =
        player2InputField.trimmed().isEmpty() ? QStringLiteral("Player 2") : player2InputField;
    session.player1Beed = player1BeedID;
    session.player2Beed = player2BeedID;
    engine::Engine::current()->screens().open(QString::fromLatin1(SCENE_CONSTANTS::OFFLINE_SCENE));
}

void OfflinePlayerName::CancelBtnClick() {
    namingSelPanel = false;
    emit changed();
}

// A side shows either its bead or its avatar picker, so opening one closes the other; the other
// side's pickers are left alone. The three methods below follow the same pattern.
void OfflinePlayerName::SetPlayer1BeedSelectionActive() {
    player1BeedSelectionPanel = true;
    player1AvatarSelectionPanel = false;
    player1BeedSelection->Show();
    emit changed();
}

void OfflinePlayerName::SetPlayer1AvatarSelectionActive() {
    player1AvatarSelectionPanel = true;
    player1BeedSelectionPanel = false;
    player1AvatarSelection->Show();
    emit changed();
}

void OfflinePlayerName::SetPlayer2BeedSelectionActive() {
    player2BeedSelectionPanel = true;
    player2AvatarSelectionPanel = false;
    player2BeedSelection->Show();
    emit changed();
}

void OfflinePlayerName::SetPlayer2AvatarSelectionActive() {
    player2AvatarSelectionPanel = true;
    player2BeedSelectionPanel = false;
    player2AvatarSelection->Show();
    emit changed();
}

// ---- Dashboard entry -------------------------------------------------------

MatchEntry::MatchEntry(QObject* parent) : Component(parent), offlinePlayerName(new OfflinePlayerName(this)) {
    setObjectName(QStringLiteral("MatchEntry"));
}

qint64 MatchEntry::coins() const {
    return GameSession::instance().wallet()->HeldCoins();
}

void MatchEntry::start() {
    // The coins property shares this signal, so views read the wallet's balance again once the
    // component starts.
    emit changed();
}

void MatchEntry::ShowDifficultyChooser() {
    difficultyPanel = true;
    emit changed();
}

void MatchEntry::HideDifficultyChooser() {
    difficultyPanel = false;
    emit changed();
}

void MatchEntry::PlayWithFriend() {
    offlinePlayerName->Open();
}

void MatchEntry::PlayWithComputer(const QString& difficulty) {
    auto& session = GameSession::instance();
    session.gameModeDifficulty = difficulty.toStdString();
    // Without a stored bead the id is -1, the same value the computer's side always gets here.
    session.player1Beed =
        SaveLoadData::HasKeyExits(SHA_PREF::BEAD_ID) ? SaveLoadData::GetInt(SHA_PREF::BEAD_ID) : -1;
    session.player2Beed = -1;
    engine::Engine::current()->screens().open(QString::fromLatin1(SCENE_CONSTANTS::COMPUTER_SCENE));
}

}  // namespace tavu::match
