#pragma once

#include <functional>

class QObject;

namespace tavu::shell {

// What the wheel and the store need of the ad service: whether a rewarded ad
// is ready, and showing one. `onSuccess` runs when the player earned the
// reward; `onFailure` (when given) when no ad could be shown. An ad closed
// early calls neither.
class IRewardedAdService {
public:
    virtual ~IRewardedAdService() = default;
    virtual bool IsRewardedAvailable() const = 0;
    virtual void ShowRewarded(std::function<void()> onSuccess, std::function<void()> onFailure) = 0;

    // The service of the run: the one installed (tests install their own),
    // else the account layer's ad service, which has no ads until an ad
    // network is plugged in. Null restores the default.
    static IRewardedAdService* Instance();
    static void setInstance(IRewardedAdService* service) { instance_ = service; }

private:
    inline static IRewardedAdService* instance_ = nullptr;
};

// Shows a rewarded ad for `receiver`: `onSuccess` runs when the player
// earned the reward, unless `receiver` is gone by then. No failure action.
void ShowRewardedFor(QObject* receiver, std::function<void()> onSuccess);

}  // namespace tavu::shell
