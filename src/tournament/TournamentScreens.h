#pragma once
// The dashboard's two tournament panels: the carousel of tournament cards
// (entering for the fee) and, for the chosen tournament, the carousel of its
// stage cards, each listing its matches with a play button.

#include "engine/Component.h"
#include "platform/rtdb/Database.h"
#include "tournament/ScrollSnap.h"
#include "tournament/StageWalk.h"
#include "tournament/TournamentRecords.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <vector>

namespace tavu::tournament {

// One tournament card.
class TournamentDetailsScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(int tournamentId READ tournamentId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString desc MEMBER desc CONSTANT)
    Q_PROPERTY(QString image MEMBER image CONSTANT)
    Q_PROPERTY(QString entryFee MEMBER entryFee CONSTANT)
    Q_PROPERTY(QString winPrize MEMBER winPrize CONSTANT)
    Q_PROPERTY(bool bottom_tournament_state MEMBER bottom_tournament_state NOTIFY changed)
public:
    TournamentDetailsScript(const Tournament& tournament, QObject* parent);
    int tournamentId() const { return tournament.id; }

    Tournament tournament;
    QString title, desc, image, entryFee, winPrize;
    bool bottom_tournament_state = false;  // entered
    void setEntered(bool entered);

signals:
    void changed();
};

// One match row of a stage card.
class T_InnerLevelScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(int lvlId READ lvlId CONSTANT)
    Q_PROPERTY(int matchId READ matchId CONSTANT)
    Q_PROPERTY(QString stageTitleText MEMBER stageTitleText CONSTANT)
    Q_PROPERTY(QString bead1 MEMBER bead1 CONSTANT)
    Q_PROPERTY(QString bead2 MEMBER bead2 CONSTANT)  // "" while the match is to draw it
    Q_PROPERTY(QString playText MEMBER playText CONSTANT)
    Q_PROPERTY(QString colour MEMBER colour CONSTANT)  // "blue", "red", "green" or "" (not read)
    Q_PROPERTY(bool interactive MEMBER interactive CONSTANT)
public:
    T_InnerLevelScript(const Level& level, const MatchRowState& row, int level_pos, int inner_level_pos,
                       QObject* parent);
    int lvlId() const { return level.lvl_id; }
    int matchId() const { return innerLevel.match_id; }

    Level level;
    InnerLevel innerLevel;  // with the resolved beads
    int level_pos = -1;
    int inner_level_pos = -1;
    QString stageTitleText, bead1, bead2, playText, colour;
    bool interactive = false;

    // Starts the match in "TComputerScene".
    Q_INVOKABLE void PlayGame();
};

// One stage card: its header (title and state text) and its match rows.
class T_LevelsScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(int lvlId READ lvlId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString desc MEMBER desc CONSTANT)
    Q_PROPERTY(QString colour MEMBER colour CONSTANT)
    Q_PROPERTY(bool isExpanded MEMBER isExpanded NOTIFY changed)
    Q_PROPERTY(int height MEMBER height CONSTANT)
    Q_PROPERTY(QVariantList matches READ matchesList CONSTANT)
public:
    // The match row's height on the screen (the row template's).
    static constexpr int kMatchRowHeight = 150;
    static constexpr int kMaxRowsShown = 4;

    T_LevelsScript(const StageState& stage, QObject* parent);
    int lvlId() const { return level.lvl_id; }

    Level level;
    QString title, desc, colour;
    bool isExpanded = true;
    int height = -1;  // the match area's preferred height
    std::vector<T_InnerLevelScript*> matches;

    // The header button: opens or closes the match area.
    Q_INVOKABLE void ExpandUI();
    QVariantList matchesList() const;

signals:
    void changed();
};

// The back button of the stages: the current tournament is cleared.
class ResetTournamentBackButton : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void ResetTournamentVal();
signals:
    void reset();
};

// The stages panel of the chosen tournament.
class CustomTStagesScrollSnap : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool ui_LoadingPanel MEMBER ui_LoadingPanel NOTIFY changed)
    Q_PROPERTY(QString tournamentTitle MEMBER tournamentTitle NOTIFY changed)
    Q_PROPERTY(QString tournamentImage MEMBER tournamentImage NOTIFY changed)
    Q_PROPERTY(QVariantList stages READ stagesList NOTIFY changed)
    Q_PROPERTY(QObject* snap READ snapObject CONSTANT)
    Q_PROPERTY(QObject* backButton READ backButtonObject CONSTANT)
public:
    static constexpr double kCardSpacing = 860;
    static constexpr double kRebuildWait = 0.2;

    explicit CustomTStagesScrollSnap(QObject* parent = nullptr);

    bool ui_LoadingPanel = true;
    QString tournamentTitle, tournamentImage;
    std::optional<Tournament> myTournament;
    std::vector<T_LevelsScript*> stageCards;
    ScrollSnap* carousel;
    ResetTournamentBackButton* back;

    bool shown() const { return shown_; }
    // The panel is shown: the stages are rebuilt from the store.
    void Show();
    void Hide();
    void GetTournaments();
    void SetStageBasedOnPlayed() {}
    // A click on the selected stage card.
    void OnItemClick();

    QVariantList stagesList() const;
    QObject* snapObject() const { return carousel; }
    QObject* backButtonObject() const { return back; }

signals:
    void changed();
    // The stages were rebuilt (tests, scripts).
    void stagesBuilt();

private:
    engine::Task SetTournamentStages();
    void clearCards();
    bool shown_ = false;
    engine::TaskId buildTask_{};
};

// The tournament list panel.
class CustomTournamentScrollSnap : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool ui_LoadingPanel MEMBER ui_LoadingPanel NOTIFY changed)
    Q_PROPERTY(bool ui_ConfirmAlertPanel MEMBER ui_ConfirmAlertPanel NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cardsList NOTIFY changed)
    Q_PROPERTY(QObject* selectedCard READ selectedCard NOTIFY changed)
    Q_PROPERTY(bool previousButton READ previousButton NOTIFY changed)
    Q_PROPERTY(bool nextButton READ nextButton NOTIFY changed)
    Q_PROPERTY(QObject* snap READ snapObject CONSTANT)
    Q_PROPERTY(QObject* ui_TournamentLevelsPanel READ levelsPanelObject CONSTANT)
public:
    static constexpr double kCardSpacing = 780;

    explicit CustomTournamentScrollSnap(QObject* parent = nullptr);

    std::vector<Tournament> myTournaments;
    std::vector<TournamentDetailsScript*> cards;
    bool ui_LoadingPanel = false;
    bool ui_ConfirmAlertPanel = false;
    ScrollSnap* carousel;
    CustomTStagesScrollSnap* ui_TournamentLevelsPanel;
    rtdb::DatabaseReference reference;

    bool shown() const { return shown_; }
    bool loaded() const { return loaded_; }
    // The panel is shown: the catalogue is loaded on the first showing of
    // the dashboard visit; the selection follows the coins.
    void Show();
    Q_INVOKABLE void Close();
    void Hide();

    void GetTournaments();
    void SetTournamentBasedOnCoins();
    Q_INVOKABLE void OnItemClick();
    Q_INVOKABLE void IsPlayerInTournament();
    Q_INVOKABLE void CancelConfirm();

    QVariantList cardsList() const;
    QObject* selectedCard() const;
    bool previousButton() const { return carousel->selectedIndex() > 0; }
    bool nextButton() const { return carousel->selectedIndex() + 1 < int(cards.size()); }
    QObject* snapObject() const { return carousel; }
    QObject* levelsPanelObject() const { return ui_TournamentLevelsPanel; }

signals:
    void changed();
    // The list was closed by its back button.
    void closed();
    void tournamentsLoaded();

private:
    engine::Task GenerateTournaments(std::vector<Tournament> tournaments);
    bool shown_ = false;
    bool requested_ = false;
    bool loaded_ = false;
};

}  // namespace tavu::tournament
