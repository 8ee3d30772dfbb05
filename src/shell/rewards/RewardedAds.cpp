#include "shell/rewards/RewardedAds.h"

#include "accounts/AdService.h"

#include <QPointer>

namespace tavu::shell {

namespace {

// The rewarded ads of the account layer's ad service (IAdService::Instance()
// at each call, so a service installed later is used).
class AccountAdRewards final : public IRewardedAdService {
public:
    bool IsRewardedAvailable() const override { return accounts::IAdService::Instance()->HasRewardedAd(); }
    void ShowRewarded(std::function<void()> onSuccess, std::function<void()> onFailure) override {
        accounts::IAdService::Instance()->ShowRewarded(std::move(onSuccess), std::move(onFailure));
    }
};

}  // namespace

IRewardedAdService* IRewardedAdService::Instance() {
    static AccountAdRewards fallback;
    return instance_ ? instance_ : &fallback;
}

void ShowRewardedFor(QObject* receiver, std::function<void()> onSuccess) {
    QPointer<QObject> alive(receiver);
    IRewardedAdService::Instance()->ShowRewarded(
        [alive, onSuccess = std::move(onSuccess)] {
            if (alive)
                onSuccess();
        },
        {});
}

}  // namespace tavu::shell
