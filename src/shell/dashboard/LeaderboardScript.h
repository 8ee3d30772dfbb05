#pragma once

#include "online/records/Records.h"
#include "platform/rtdb/Database.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tavu::shell {

// The picture of a leaderboard entry: a social account's own picture
// (`address`, through the picture cache) or its built-in avatar (`avatar`).
struct EntryPicture {
    QString address;
    QString avatar;
};

// One of the three top-player widgets.
class TopPlayerScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool filled READ filled NOTIFY changed)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY changed)
    Q_PROPERTY(QString usernameText READ usernameText NOTIFY changed)
    Q_PROPERTY(QString profileImage READ profileImage NOTIFY changed)
    Q_PROPERTY(QString profileAvatar READ profileAvatar NOTIFY changed)
    Q_PROPERTY(bool own READ own NOTIFY changed)
public:
    using QObject::QObject;
    void Fill(const online::HighScore& entry, bool isOwn);

    bool filled() const { return filled_; }
    QString scoreText() const { return scoreText_; }
    QString usernameText() const { return usernameText_; }
    QString profileImage() const { return picture_.address; }
    QString profileAvatar() const { return picture_.avatar; }
    bool own() const { return own_; }

signals:
    void changed();

private:
    bool filled_ = false;
    bool own_ = false;
    QString scoreText_, usernameText_;
    EntryPicture picture_;
};

// One row of the ranked list, below the top three.
class HighScoreScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString rankText READ rankText CONSTANT)
    Q_PROPERTY(QString usernameText READ usernameText CONSTANT)
    Q_PROPERTY(QString highscoreText READ highscoreText CONSTANT)
    Q_PROPERTY(QString profileImage READ profileImage CONSTANT)
    Q_PROPERTY(QString profileAvatar READ profileAvatar CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(bool highlighted READ highlighted CONSTANT)
public:
    HighScoreScript(int rank, const online::HighScore& entry, bool highlighted, QColor color,
                    QObject* parent);

    QString rankText() const { return rankText_; }
    QString usernameText() const { return usernameText_; }
    QString highscoreText() const { return highscoreText_; }
    QString profileImage() const { return picture_.address; }
    QString profileAvatar() const { return picture_.avatar; }
    QColor color() const { return color_; }
    bool highlighted() const { return highlighted_; }

private:
    QString rankText_, usernameText_, highscoreText_;
    EntryPicture picture_;
    QColor color_;
    bool highlighted_;
};

// The leaderboard tab: the 100 richest accounts by coins, the best three in
// the top-player widgets and the rest as ranked rows, the player's own entry
// named "YOU" and highlighted, and a row for the player at the end when he is
// not listed. Reloaded from the database each time the tab is shown.
class LeaderboardScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loadingPanel READ loadingPanel NOTIFY changed)
    Q_PROPERTY(QList<QObject*> topPlayers READ topPlayers CONSTANT)
    Q_PROPERTY(QList<QObject*> rows READ rows NOTIFY changed)
public:
    static constexpr int kListed = 100;
    static constexpr int kTopPlayers = 3;
    static inline const QColor normalColor{0xFF, 0xF4, 0xE0};
    static inline const QColor highlightColor{0xF5, 0xB8, 0x3D};

    explicit LeaderboardScript(QObject* parent = nullptr);

    rtdb::DatabaseReference reference;
    std::vector<TopPlayerScript*> ui_TopPlayers;
    int rank = 0;
    std::vector<HighScoreScript*> userList;
    // Whether the rows' parent is on screen (the leaderboard tab is shown);
    // a read that completes while it is not is dropped.
    std::function<bool()> contentActive = [] { return true; };

    // Shows the loading panel and reads the list again.
    Q_INVOKABLE void Setup();
    void ClearChildren(std::vector<online::HighScore> list);
    void DestroyAllChildren();
    void Leaderboard(const std::vector<online::HighScore>& list);
    void AddHighscoreItem(const std::optional<online::HighScore>& row);
    static EntryPicture SetUserProfile(const online::HighScore& row);

    // The entries of a read, highest coins first, an empty name as "Player".
    static std::vector<online::HighScore> Entries(const rtdb::DataSnapshot& users);

    bool loadingPanel() const { return loadingPanel_; }
    QList<QObject*> topPlayers() const;
    QList<QObject*> rows() const;

signals:
    void changed();
    // A fill finished (for the tests and the script driver).
    void filled();

private:
    void AddRow(const online::HighScore& entry, bool isOwn);
    static std::string OwnId();

    bool loadingPanel_ = true;
    unsigned generation_ = 0;  // the current showing; older reads are dropped
};

}  // namespace tavu::shell
