#pragma once
// The review screen ("ReviewScene"): the list of recent matches and the
// replay of one, move by move (forward, back, play), each move rated against
// the solved game: best, good, or a mistake; skipped turns are rated the same
// way.

#include "engine/Component.h"
#include "match/controller/Sprite.h"
#include "match/records/MatchRecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

namespace tavu::engine {
class ScreenManager;
}

namespace tavu::match {

class MatchReview : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(bool listing READ listing NOTIFY changed)
    Q_PROPERTY(QVariantList matches READ matches NOTIFY changed)
    Q_PROPERTY(QString recordsError READ recordsError CONSTANT)
    Q_PROPERTY(QList<QObject*> beads READ beadObjects CONSTANT)
    Q_PROPERTY(QList<QObject*> allSpawnsPos READ pointObjects CONSTANT)
    Q_PROPERTY(QString boardImage READ boardImage CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount NOTIFY changed)
    Q_PROPERTY(QVariantList ratings READ ratings NOTIFY changed)
    Q_PROPERTY(QString rating READ rating NOTIFY changed)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY changed)
    Q_PROPERTY(QString moveText READ moveText NOTIFY changed)
    Q_PROPERTY(int lastFrom READ lastFrom NOTIFY changed)
    Q_PROPERTY(int lastTo READ lastTo NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)

public:
    static constexpr const char* SCREEN_NAME = "ReviewScene";
    static constexpr double kPlaySeconds = 1.0;  // between two moves while playing
    static constexpr double kSlideSeconds = 0.35;

    explicit MatchReview(QObject* parent = nullptr);

    // Opens the review screen on match `id`; 0 opens the list of recent matches.
    static void Open(engine::ScreenManager& screens, std::int64_t id);

    void start() override;

    // ---- Buttons of the screen.
    Q_INVOKABLE void select(qint64 id);
    Q_INVOKABLE void forward();
    Q_INVOKABLE void back();
    Q_INVOKABLE void play();
    Q_INVOKABLE void showList();
    Q_INVOKABLE void close();

    // Shows `record` (for tests and the list): the board at its start.
    void show(const MatchRecord& record);
    // Puts the board after `step` turns, at once.
    void goTo(int step);

    bool listing() const { return listing_; }
    QVariantList matches() const { return matches_; }
    QString recordsError() const;
    QString boardImage() const;
    QString title() const { return title_; }
    QString resultText() const { return resultText_; }
    int step() const { return step_; }
    int stepCount() const { return int(rated_.size()); }
    QVariantList ratings() const;
    QString rating() const;
    QString ratingText() const;
    QString moveText() const;
    int lastFrom() const;
    int lastTo() const;
    bool playing() const { return playing_; }

    QList<BeadView*> beadObjs;
    QList<PointView*> points;

    // One replayed turn: what was played and how it rates ("" when it cannot
    // be rated).
    struct RatedTurn {
        RecordedTurn turn;
        QString rating;
    };
    const std::vector<RatedTurn>& ratedTurns() const { return rated_; }

signals:
    void changed();

private:
    QList<QObject*> beadObjects() const { return {beadObjs.begin(), beadObjs.end()}; }
    QList<QObject*> pointObjects() const { return {points.begin(), points.end()}; }
    void loadList();
    void placeStartBeads();
    // Moves the bead of `turn` (or back, when `undo`), sliding or at once.
    void apply(const RecordedTurn& turn, bool undo, bool slide);
    void stopPlaying();
    engine::Task autoplay(double seconds);

    static inline std::int64_t requested_ = 0;

    bool listing_ = true;
    QVariantList matches_;
    MatchRecord record_;
    std::vector<RatedTurn> rated_;
    int firstMover_ = 1;
    int step_ = 0;
    QString title_, resultText_;
    engine::TaskId playTask_;
    bool playing_ = false;
};

// Registers "ReviewScene" on the QML screen at `qml`.
void registerReviewScreen(engine::ScreenManager& screens, const QUrl& qml);

}  // namespace tavu::match
