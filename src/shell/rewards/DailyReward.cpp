/*
 * Tracks an open offer with one flag, dailyRewardPanel, which Show() sets and closing or claiming
 * clears; a claim pays only while it is set.
 */
#include "shell/rewards/DailyReward.h"

#include "shell/sound/AudioManager.h"

namespace tavu::shell {

DailyReward::DailyReward(QObject* parent) : QObject(parent) {
    dailyRewardText = QStringLiteral("+") + QString::number(rewardCoins);
}

void DailyReward::Show() {
    dailyRewardPanel = true;
    emit changed();
}

void DailyReward::CloseButtonClick() {
    dailyRewardPanel = false;
    emit changed();
}

void DailyReward::ClaimButtonClick() {
    if (!dailyRewardPanel)
        return;  // claimed already: a second tap pays nothing
    // Cleared before the signals, so a slot that claims again finds the offer gone.
    dailyRewardPanel = false;
    emit changed();
    emit claimed(rewardCoins);
    if (auto* audio = AudioManager::Instance())
        audio->PlayRewardSound();
}

}  // namespace tavu::shell
