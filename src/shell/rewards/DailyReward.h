#pragma once

#include <QObject>
#include <QString>

namespace tavu::shell {

// The daily-reward panel over the dashboard: "+<rewardCoins>" and a claim
// button. Claiming hides it and hands the coins to whoever pays them (the
// dashboard, through `claimed`), once per offer; closing gives them up for
// this period.
class DailyReward : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dailyRewardPanel MEMBER dailyRewardPanel NOTIFY changed)
    Q_PROPERTY(QString dailyRewardText MEMBER dailyRewardText NOTIFY changed)
    Q_PROPERTY(int rewardCoins MEMBER rewardCoins CONSTANT)
public:
    static constexpr int kRewardCoins = 100;

    explicit DailyReward(QObject* parent = nullptr);

    bool dailyRewardPanel = false;
    QString dailyRewardText;
    int rewardCoins = kRewardCoins;

    void Show();
    Q_INVOKABLE void CloseButtonClick();
    Q_INVOKABLE void ClaimButtonClick();

signals:
    void changed();
    void claimed(int coins);
};

}  // namespace tavu::shell
