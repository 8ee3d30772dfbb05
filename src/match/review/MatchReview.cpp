/*
 * Replays a stored match on a board of its own. `show` runs the record once through the rules and
 * the solver, keeping the accepted turns with their ratings in rated_; stepping and autoplay then
 * only move beads along that list. step_ counts the turns already on the board, so rated_[step_ -
 * 1] is the last one played and rated_[step_] the next. The match to open travels from Open to the
 * constructor in the static requested_.
 */
#include "match/review/MatchReview.h"

#include "cpu/solver/game_table.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/controller/MatchLog.h"
#include "match/session/GameSession.h"
#include "match/setup/MatchPictures.h"
#include "platform/assets/assets.h"
#include "rules/move_rules.h"
#include "shell/startup/SCENE_CONSTANTS.h"

#include <QDateTime>
#include <QVariantMap>

namespace tavu::match {

namespace {

constexpr int kRecentMatches = 20;
constexpr int kOtherSideBead = 120;

// Both online modes, and any unknown mode, fall through to the online name.
QString ModeName(const std::string& mode) {
    if (mode == "2player")
        return Localised("PLAY_WITH_FRIEND", QStringLiteral("Play with Friend"));
    if (mode == "cpu")
        return Localised("PLAY_WITH_COMPUTER", QStringLiteral("Play with Computer"));
    if (mode == "tournamentcpu")
        return Localised("TOURNAMENT", QStringLiteral("Tournament"));
    return Localised("PLAY_ONLINE", QStringLiteral("Play Online"));
}

QString Name(const std::string& name) {
    return CutName(QString::fromStdString(name));
}

QString WinnerLine(const MatchRecord& r) {
    return QStringLiteral("%1 %2").arg(Name(r.winner == 1 ? r.player1 : r.player2),
                                       Localised("WON", QStringLiteral("Won")));
}

solver::Position Start(int firstMover) {
    return solver::StartPosition(firstMover == 2 ? Seed::P2 : Seed::P1);
}

}  // namespace

// The order matters: placing beads reads `points`, and opening a match moves beads, so both lists
// must be complete before `select` runs.
MatchReview::MatchReview(QObject* parent) : Component(parent) {
    for (int i = 0; i < kPointCount; ++i) {
        const auto& at = assets::kBoardPoints[size_t(i)];
        points.append(new PointView(i, QPointF(at.x, at.y), this));
    }
    const Board start = StartingBoard();
    for (int i = 0; i < kPointCount; ++i)
        if (start[size_t(i)] != Seed::EMPTY) {
            auto* bead = new BeadView(start[size_t(i)], i, this);
            bead->setPicture(BeadPicture(start[size_t(i)] == Seed::P1 ? kFirstBeadId : kOtherSideBead));
            beadObjs.append(bead);
        }
    placeStartBeads();
    if (requested_ != 0)
        select(requested_);
    else
        loadList();
}

// The id is stored before the screen opens because the constructor reads it, and no MatchReview
// needs to exist yet.
void MatchReview::Open(engine::ScreenManager& screens, std::int64_t id) {
    requested_ = id;
    screens.open(QString::fromLatin1(SCREEN_NAME));
}

void MatchReview::start() {}

QString MatchReview::boardImage() const {
    return BoardPicture(kFirstBoardId);
}

QString MatchReview::recordsError() const {
    const MatchRecords* records = MatchRecords::Instance();
    return records && records->damaged()
               ? Localised("MATCH_RECORDS_DAMAGED",
                           QStringLiteral("The saved matches could not be read. New matches will be kept."))
               : QString();
}

// Without a store the list is simply empty, and the screen still switches to it.
void MatchReview::loadList() {
    matches_.clear();
    if (MatchRecords* records = MatchRecords::Instance()) {
        for (const MatchRecord& r : records->Recent(kRecentMatches)) {
            QVariantMap entry;
            entry[QStringLiteral("id")] = qint64(r.id);
            entry[QStringLiteral("title")] = QStringLiteral("%1  vs  %2").arg(Name(r.player1), Name(r.player2));
            entry[QStringLiteral("subtitle")] =
                QStringLiteral("%1 · %2 · %3")
                    .arg(ModeName(r.mode), WinnerLine(r),
                         QDateTime::fromSecsSinceEpoch(r.finishedAt).toString(QStringLiteral("dd MMM hh:mm")));
            entry[QStringLiteral("hintUsed")] = r.hintUsed;
            matches_.append(entry);
        }
    }
    listing_ = true;
    emit changed();
}

// A match that cannot be loaded leads back to a freshly read list.
void MatchReview::select(qint64 id) {
    const MatchRecords* records = MatchRecords::Instance();
    const auto record = records ? records->Load(id) : std::nullopt;
    if (!record) {
        loadList();
        return;
    }
    show(*record);
}

// Between clearing rated_ and the final goTo(0), step_ may still hold a place in the previous
// match. Nothing may emit `changed` in that span, since the getters index rated_ by step_.
void MatchReview::show(const MatchRecord& record) {
    stopPlaying();
    record_ = record;
    rated_.clear();
    // The record has no field for who began, so the side of its first turn decides; an empty
    // record counts as side 1.
    firstMover_ = record.turns.empty() ? 1 : record.turns.front().side;
    const solver::GameTable& table = solver::GameTable::Instance();
    solver::Position position = Start(firstMover_);
    for (const RecordedTurn& turn : record.turns) {
        if (turn.side != int(position.toMove))
            break;  // out of step: the rest cannot be replayed
        const Beed move(turn.from, turn.to);
        // The legality check also takes the same side's previous move, which the position carries
        // along.
        const Beed prev = position.toMove == Seed::P1 ? position.p1PrevMoveObj : position.p2PrevMoveObj;
        if (!turn.skipped && !IsLegalMove(position.players, position.toMove, move, prev)) {
            qCWarning(lcMatch).noquote() << QStringLiteral("match %1: turn %2 is not a legal move; the replay stops there")
                                                .arg(record.id)
                                                .arg(rated_.size() + 1);
            break;
        }
        // Rated on the position before the turn is applied; no move stands for a skip. A turn
        // without a rating is still stored, with an empty text, so indexes keep matching the
        // turns.
        const auto rating = table.Rate(position, turn.skipped ? std::nullopt : std::optional<Beed>(move));
        rated_.push_back({turn, rating ? QString::fromLatin1(solver::RatingName(*rating).data()) : QString()});
        position = turn.skipped ? solver::AfterSkip(position) : solver::AfterMove(position, move);
    }
    title_ = QStringLiteral("%1  vs  %2").arg(Name(record.player1), Name(record.player2));
    resultText_ = QStringLiteral("%1 · %2").arg(ModeName(record.mode), WinnerLine(record));
    listing_ = false;
    goTo(0);
}

// Beads of one side are interchangeable and are dealt out in list order. They were created from
// the same starting board, so each side has exactly as many beads as start points.
void MatchReview::placeStartBeads() {
    const Board start = StartingBoard();
    int p1 = 0, p2 = 0;
    const auto ones = [&] {
        QList<BeadView*> list;
        for (BeadView* b : beadObjs)
            if (b->seed() == Seed::P1)
                list.append(b);
        return list;
    }();
    QList<BeadView*> twos;
    for (BeadView* b : beadObjs)
        if (b->seed() == Seed::P2)
            twos.append(b);
    for (int i = 0; i < kPointCount; ++i) {
        if (start[size_t(i)] == Seed::EMPTY)
            continue;
        BeadView* bead = start[size_t(i)] == Seed::P1 ? ones[p1++] : twos[p2++];
        // A slide still running would go on moving the bead away from the place set below.
        engine().tweens().cancel(bead);
        bead->setPoint(i);
        bead->setPosition(points[i]->position());
    }
}

// An undo swaps the two ends: side 1's move from 3 to 7 is taken back by finding bead P1_7 and
// putting it on 3. The lookup relies on object names following the bead's current point; if no
// name matches, the board stays unchanged.
void MatchReview::apply(const RecordedTurn& turn, bool undo, bool slide) {
    if (turn.skipped)
        return;
    const int from = undo ? turn.to : turn.from;
    const int to = undo ? turn.from : turn.to;
    const QString name = QStringLiteral("P%1_%2").arg(turn.side).arg(from);
    for (BeadView* bead : beadObjs) {
        if (bead->objectName() != name)
            continue;
        bead->setPoint(to);
        engine().tweens().cancel(bead);
        if (slide)
            engine().tweens().start({.target = bead, .property = "position", .to = points[to]->position(),
                                     .duration = kSlideSeconds, .ease = engine::Ease::InOutQuad});
        else
            bead->setPosition(points[to]->position());
        return;
    }
}

// Rebuilds from the starting board instead of stepping from the current one, so it works in both
// directions and from any state. Out-of-range steps are clamped: with 12 turns, -2 becomes 0 and
// 99 becomes 12.
void MatchReview::goTo(int step) {
    step = std::clamp(step, 0, stepCount());
    placeStartBeads();
    for (int i = 0; i < step; ++i)
        apply(rated_[size_t(i)].turn, false, false);
    step_ = step;
    emit changed();
}

// Does not stop playback, unlike `back`, because autoplay itself advances through this method.
void MatchReview::forward() {
    if (listing_ || step_ >= stepCount())
        return;
    apply(rated_[size_t(step_)].turn, false, true);
    ++step_;
    emit changed();
}

void MatchReview::back() {
    stopPlaying();
    if (listing_ || step_ <= 0)
        return;
    // Lowered first so that it indexes the turn to take back: at step 5 it becomes 4, and
    // rated_[4] is the fifth turn.
    --step_;
    apply(rated_[size_t(step_)].turn, true, true);
    emit changed();
}

// Acts as a toggle: pressed while playing it stops, and at the end of the match it starts again
// from the first turn.
void MatchReview::play() {
    if (listing_)
        return;
    if (playing_) {
        stopPlaying();
        return;
    }
    if (step_ >= stepCount())
        goTo(0);
    // Set before the task starts, so a task that finishes straight away, as with no turns, has its
    // own reset to false left standing.
    playing_ = true;
    playTask_ = startTask(autoplay(kPlaySeconds));
    emit changed();
}

// The first move comes at once and a wait follows each one, the last included: three turns play at
// 0, 1 and 2 seconds and playback ends at 3. step_ is checked anew each round, so manual steps
// forward count.
engine::Task MatchReview::autoplay(double seconds) {
    while (step_ < stepCount()) {
        forward();
        co_await engine::WaitSeconds{seconds};
    }
    playing_ = false;
    emit changed();
}

// A stopped task does not reach its own ending, so the flag is cleared here as well.
void MatchReview::stopPlaying() {
    if (!playing_)
        return;
    engine().tasks().stop(playTask_);
    playing_ = false;
    emit changed();
}

void MatchReview::showList() {
    stopPlaying();
    loadList();
}

void MatchReview::close() {
    // Cleared so that a review screen created later without Open shows the list, not this match.
    requested_ = 0;
    engine().screens().open(QString::fromLatin1(SCENE_CONSTANTS::DASHBOARD_SCENE));
}

QVariantList MatchReview::ratings() const {
    QVariantList list;
    for (const RatedTurn& t : rated_)
        list.append(t.rating);
    return list;
}

QString MatchReview::rating() const {
    return step_ > 0 ? rated_[size_t(step_ - 1)].rating : QString();
}

// The compared words must match the names the solver gives its ratings; anything else, including
// no rating, yields an empty text.
QString MatchReview::ratingText() const {
    const QString r = rating();
    if (r == QLatin1String("best"))
        return Localised("MOVE_BEST", QStringLiteral("Best"));
    if (r == QLatin1String("good"))
        return Localised("MOVE_GOOD", QStringLiteral("Good"));
    if (r == QLatin1String("mistake"))
        return Localised("MOVE_MISTAKE", QStringLiteral("Mistake"));
    return {};
}

// The total counts replayable turns, so a record cut short at an illegal turn shows fewer than
// were stored.
QString MatchReview::moveText() const {
    QString text = Localised("MOVE_N_OF", QStringLiteral("Move %1 of %2")).arg(step_).arg(stepCount());
    if (step_ > 0) {
        const RecordedTurn& t = rated_[size_t(step_ - 1)].turn;
        const QString who = Name(t.side == 1 ? record_.player1 : record_.player2);
        text += QStringLiteral(" · ") + who + QStringLiteral(": ") +
                (t.skipped ? Localised("SKIPPED", QStringLiteral("Skipped"))
                           : QStringLiteral("%1 → %2").arg(t.from).arg(t.to));
    }
    return text;
}

// -1 means there is no point to mark: at the start, and after a skipped turn, which is recorded
// with -1 at both ends.
int MatchReview::lastFrom() const {
    return step_ > 0 ? rated_[size_t(step_ - 1)].turn.from : -1;
}
int MatchReview::lastTo() const {
    return step_ > 0 ? rated_[size_t(step_ - 1)].turn.to : -1;
}

void registerReviewScreen(engine::ScreenManager& screens, const QUrl& qml) {
    screens.registerScreen(QString::fromLatin1(MatchReview::SCREEN_NAME), qml,
                           [](QObject* parent) { return new MatchReview(parent); });
}

}  // namespace tavu::match
