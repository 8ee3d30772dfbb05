#pragma once

#include <functional>

namespace tavu {

// The interstitial ads the navigation may show between two screens (the ad
// service provides them).
class IInterstitialAds {
public:
    virtual ~IInterstitialAds() = default;
    // Shows an interstitial when it is time for one and one is ready, and
    // calls `closed` once it is closed. False when it declines (not time
    // yet, nothing loaded); `closed` is then never called.
    virtual bool ShowInterstitial(std::function<void()> closed) = 0;
};

// The navigation between the game's screens, bound to the screens' buttons.
// Every operation acts on the current engine's screens and takes effect at
// the end of the frame.
class SceneManagerScript {
public:
    SceneManagerScript() = delete;

    // The ads shown before the dashboard and before a reload; nullptr: none,
    // which always declines.
    static void setInterstitialAds(IInterstitialAds* ads);
    static IInterstitialAds& interstitialAds();

    // An interstitial first when the ads offer one, then
    // LoadDashboardSceneAfterAd.
    static void LoadDashboardScene();
    // Starts the menu music and loads "DashboardScene".
    static void LoadDashboardSceneAfterAd();
    static void LoadDashboardScene_NoAd();

    // The match and tutorial screens, loaded in the background.
    static void LoadComputerScene();
    static void LoadOfflineScene();
    static void LoadOnlineScene();
    static void LoadTComputerScene();
    static void LoadTutorialScene1();
    static void LoadTutorialScene2();
    static void LoadTutorialScene3();
    static void LoadTutorialScene4();

    // Loads the active screen again by its name.
    static void ReloadScene();
    // An interstitial first when the ads offer one, then ReloadScene.
    static void ReloadSceneAfterAd();

    // Ends the game (after the current event).
    static void QuitGame();
};

}  // namespace tavu
