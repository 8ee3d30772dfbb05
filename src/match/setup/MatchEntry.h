#pragma once
// The dashboard's ways into a match: the difficulty chooser for a match
// against the computer and the two-person set-up panel with its snapping
// bead and avatar pickers. They write the match set-up into the session and
// open the match screen.

#include "engine/Component.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>

namespace tavu::match {

class OfflinePlayerName;

// One snapping picker: a strip of items that glides to the item nearest its
// centre. Kind 1 picks beads, kind 2 avatars, for P1 or P2.
class PlayerNameSelScript : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ items CONSTANT)
    Q_PROPERTY(double stripX READ stripX NOTIFY changed)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
    Q_PROPERTY(int btnDistance MEMBER btnDistance CONSTANT)
    Q_PROPERTY(bool dragging READ isDragging WRITE setDragging NOTIFY changed)
public:
    enum Kind { BeadPicker = 1, AvatarPicker = 2 };
    PlayerNameSelScript(Kind kind, bool isPlayer1, OfflinePlayerName* panel);

    int xOffset = 10;
    int kind;
    bool isPlayer1;
    int startingBeedID = 101;
    bool dragging = false;
    int btnDistance;
    int _currentPage = 0;
    bool targetNearestBtn = true;
    int btnLength;
    QList<int> itemIds;
    QStringList itemImages;

    static constexpr int kItemWidth = 160;

    QVariantList items() const;
    double stripX() const { return stripX_; }
    int currentPage() const { return _currentPage; }
    bool isDragging() const { return dragging; }
    void setDragging(bool on);

    // Shows the picker: the middle item becomes the current one at once.
    void Show();
    // The finger moved the strip by `dx` design pixels.
    Q_INVOKABLE void dragBy(double dx);

    void update(double deltaTime) override;

signals:
    void changed();

private:
    void applyChoice();
    OfflinePlayerName* panel_;
    double stripX_ = 0;
    bool shown_ = false;
};

// The two-person set-up panel; one instance while it lives.
class OfflinePlayerName : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool namingSelPanel MEMBER namingSelPanel NOTIFY changed)
    Q_PROPERTY(QString player1InputField MEMBER player1InputField NOTIFY changed)
    Q_PROPERTY(QString player2InputField MEMBER player2InputField NOTIFY changed)
    Q_PROPERTY(QString player1BeedImage MEMBER player1BeedImage NOTIFY changed)
    Q_PROPERTY(QString player2BeedImage MEMBER player2BeedImage NOTIFY changed)
    Q_PROPERTY(QString player1AvatarImage MEMBER player1AvatarImage NOTIFY changed)
    Q_PROPERTY(QString player2AvatarImage MEMBER player2AvatarImage NOTIFY changed)
    Q_PROPERTY(bool player1BeedSelectionPanel MEMBER player1BeedSelectionPanel NOTIFY changed)
    Q_PROPERTY(bool player1AvatarSelectionPanel MEMBER player1AvatarSelectionPanel NOTIFY changed)
    Q_PROPERTY(bool player2BeedSelectionPanel MEMBER player2BeedSelectionPanel NOTIFY changed)
    Q_PROPERTY(bool player2AvatarSelectionPanel MEMBER player2AvatarSelectionPanel NOTIFY changed)
    Q_PROPERTY(QObject* player1BeedPicker READ p1Bead CONSTANT)
    Q_PROPERTY(QObject* player1AvatarPicker READ p1Avatar CONSTANT)
    Q_PROPERTY(QObject* player2BeedPicker READ p2Bead CONSTANT)
    Q_PROPERTY(QObject* player2AvatarPicker READ p2Avatar CONSTANT)
public:
    explicit OfflinePlayerName(QObject* parent = nullptr);
    ~OfflinePlayerName() override;
    static OfflinePlayerName* instance() { return instance_; }

    bool namingSelPanel = false;
    QString player1InputField, player2InputField;
    QString player1BeedImage, player2BeedImage, player1AvatarImage, player2AvatarImage;
    bool player1BeedSelectionPanel = false, player1AvatarSelectionPanel = false;
    bool player2BeedSelectionPanel = false, player2AvatarSelectionPanel = false;
    int player1BeedID = -1;
    int player2BeedID = -1;
    PlayerNameSelScript* player1BeedSelection;
    PlayerNameSelScript* player1AvatarSelection;
    PlayerNameSelScript* player2BeedSelection;
    PlayerNameSelScript* player2AvatarSelection;

    // Opens the panel with the names last typed.
    Q_INVOKABLE void Open();
    Q_INVOKABLE void PlayBtnClick();
    Q_INVOKABLE void CancelBtnClick();
    Q_INVOKABLE void SetPlayer1BeedSelectionActive();
    Q_INVOKABLE void SetPlayer1AvatarSelectionActive();
    Q_INVOKABLE void SetPlayer2BeedSelectionActive();
    Q_INVOKABLE void SetPlayer2AvatarSelectionActive();

    void notify() { emit changed(); }

signals:
    void changed();

private:
    QObject* p1Bead() const { return player1BeedSelection; }
    QObject* p1Avatar() const { return player1AvatarSelection; }
    QObject* p2Bead() const { return player2BeedSelection; }
    QObject* p2Avatar() const { return player2AvatarSelection; }
    inline static OfflinePlayerName* instance_ = nullptr;
};

// The dashboard controller's match part: the difficulty chooser, the
// two-person set-up and the local coin balance.
class MatchEntry : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(QObject* offlinePlayerName READ offlinePlayerNameObject CONSTANT)
    Q_PROPERTY(bool difficultyPanel MEMBER difficultyPanel NOTIFY changed)
    Q_PROPERTY(qint64 coins READ coins NOTIFY changed)
public:
    explicit MatchEntry(QObject* parent = nullptr);

    OfflinePlayerName* offlinePlayerName;
    bool difficultyPanel = false;

    qint64 coins() const;
    void start() override;

    Q_INVOKABLE void ShowDifficultyChooser();
    Q_INVOKABLE void HideDifficultyChooser();
    // "easy", "medium" or "hard": opens "ComputerScene".
    Q_INVOKABLE void PlayWithComputer(const QString& difficulty);
    Q_INVOKABLE void PlayWithFriend();

signals:
    void changed();

private:
    QObject* offlinePlayerNameObject() const { return offlinePlayerName; }
};

}  // namespace tavu::match
