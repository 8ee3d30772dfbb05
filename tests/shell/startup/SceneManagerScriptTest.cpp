// The navigation operations between the named screens, with and without an
// interstitial ad offered first.
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "shell/sound/AudioManager.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/startup/SceneManagerScript.h"
#include "shell/store/SaveLoadData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tavu;

namespace {

// The ad service's side of an interstitial: ready or not, and closed by the
// test.
class FakeInterstitials : public IInterstitialAds {
public:
    bool ready = false;
    int shown = 0;
    std::function<void()> closeShown;
    // On false the callback is dropped uncalled, so the caller has to carry on by itself. On true
    // it is kept and runs only when a test calls closeShown, which lets a test hold the ad open
    // for as long as it likes.
    bool ShowInterstitial(std::function<void()> closed) override {
        if (!ready)
            return false;
        ++shown;
        closeShown = std::move(closed);
        return true;
    }
};

class SceneManagerScriptTest : public ::testing::Test {
protected:
    SceneManagerScriptTest() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), "device") {
        // No sound is played; the tests read the name of the music from playingMusic instead.
        AudioManager::setOutputEnabled(false);
        for (const char* name : {SCENE_CONSTANTS::DASHBOARD_SCENE, SCENE_CONSTANTS::COMPUTER_SCENE,
                                 SCENE_CONSTANTS::OFFLINE_SCENE, SCENE_CONSTANTS::ONLINE_SCENE,
                                 SCENE_CONSTANTS::TOURNAMENT_SCENE, SCENE_CONSTANTS::TUTORIAL1_SCENE,
                                 SCENE_CONSTANTS::TUTORIAL2_SCENE, SCENE_CONSTANTS::TUTORIAL3_SCENE,
                                 SCENE_CONSTANTS::TUTORIAL4_SCENE}) {
            // All the screens share one factory and one counter. A reload keeps the screen's name,
            // so a rise of controllersMade_ is the only sign that a new copy was made.
            engine_.screens().registerScreen(name, QUrl("qrc:/screen.qml"), [this](QObject* parent) {
                ++controllersMade_;
                return new QObject(parent);
            });
        }
        audio_ = new AudioManager;
        frame();
    }
    // The ad service is held in a static pointer while ads_ is a member of the test, so the
    // pointer is cleared before ads_ goes away.
    ~SceneManagerScriptTest() override { SceneManagerScript::setInterstitialAds(nullptr); }

    // An opened screen becomes current on a frame, so each test runs one between an open or load
    // and its check of the screen.
    void frame() { engine_.advance(1.0 / 60.0); }
    QString screen() { return engine_.screens().currentName(); }
    QString music() const { return audio_->playingMusic(); }

    // Declared ahead of the engine so that the preferences outlive it: members are destroyed in
    // reverse order.
    ScopedPreferenceStore store_;
    engine::Engine engine_;
    AudioManager* audio_ = nullptr;
    FakeInterstitials ads_;
    int controllersMade_ = 0;
};

TEST_F(SceneManagerScriptTest, WithNoInterstitialReadyTheDashboardOpensAtOnceAndTheMenuMusicRestarts) {
    engine_.screens().open(SCENE_CONSTANTS::COMPUTER_SCENE);
    frame();
    audio_->PlayGameMusicSound();
    ASSERT_EQ(music(), "match_music");

    // Two ways of having no ad: no service at all, and a service that answers false.
    for (IInterstitialAds* ads :
         {static_cast<IInterstitialAds*>(nullptr), static_cast<IInterstitialAds*>(&ads_)}) {
        SceneManagerScript::setInterstitialAds(ads);
        // Without the stop, the second pass would find menu_music still playing from the first and
        // prove nothing.
        audio_->StopMusicSound();
        engine_.screens().open(SCENE_CONSTANTS::COMPUTER_SCENE);
        frame();
        SceneManagerScript::LoadDashboardScene();
        // Checked before the frame: the music starts with the call, not with the screen.
        EXPECT_EQ(music(), "menu_music");
        frame();
        EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
    }
    EXPECT_EQ(ads_.shown, 0);
}

TEST_F(SceneManagerScriptTest, AReadyInterstitialComesFirstAndItsCloseOpensTheDashboard) {
    SceneManagerScript::setInterstitialAds(&ads_);
    ads_.ready = true;
    engine_.screens().open(SCENE_CONSTANTS::COMPUTER_SCENE);
    frame();

    SceneManagerScript::LoadDashboardScene();
    // Thirty frames are half a second of game time, enough to show that the dashboard does not
    // open on a timer behind the ad.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(ads_.shown, 1);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::COMPUTER_SCENE) << "the ad is showing";

    ads_.closeShown();
    frame();
    EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
    EXPECT_EQ(music(), "menu_music");
}

TEST_F(SceneManagerScriptTest, ReloadLoadsTheActiveScreenAgainAfterTheAdOrAtOnce) {
    SceneManagerScript::setInterstitialAds(&ads_);
    engine_.screens().open(SCENE_CONSTANTS::OFFLINE_SCENE);
    frame();
    // Opening the screen has already made one controller, so the reloads are counted from here.
    const int before = controllersMade_;

    SceneManagerScript::ReloadSceneAfterAd();
    frame();
    EXPECT_EQ(screen(), SCENE_CONSTANTS::OFFLINE_SCENE);
    EXPECT_EQ(controllersMade_, before + 1) << "a new copy of the screen";

    ads_.ready = true;
    SceneManagerScript::ReloadSceneAfterAd();
    frame();
    // The ad is open, so the count stays at one reload; the second comes only after closeShown.
    EXPECT_EQ(controllersMade_, before + 1);
    ads_.closeShown();
    frame();
    EXPECT_EQ(controllersMade_, before + 2);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::OFFLINE_SCENE);
}

struct BackgroundLoad {
    const char* screen;
    void (*operation)();
};

TEST_F(SceneManagerScriptTest, MatchAndTutorialScreensLoadInTheBackground) {
    // The tournament screen is opened by LoadTComputerScene, a pairing the names alone do not
    // show.
    const BackgroundLoad loads[] = {
        {SCENE_CONSTANTS::COMPUTER_SCENE, &SceneManagerScript::LoadComputerScene},
        {SCENE_CONSTANTS::OFFLINE_SCENE, &SceneManagerScript::LoadOfflineScene},
        {SCENE_CONSTANTS::ONLINE_SCENE, &SceneManagerScript::LoadOnlineScene},
        {SCENE_CONSTANTS::TOURNAMENT_SCENE, &SceneManagerScript::LoadTComputerScene},
        {SCENE_CONSTANTS::TUTORIAL1_SCENE, &SceneManagerScript::LoadTutorialScene1},
        {SCENE_CONSTANTS::TUTORIAL2_SCENE, &SceneManagerScript::LoadTutorialScene2},
        {SCENE_CONSTANTS::TUTORIAL3_SCENE, &SceneManagerScript::LoadTutorialScene3},
        {SCENE_CONSTANTS::TUTORIAL4_SCENE, &SceneManagerScript::LoadTutorialScene4},
    };
    for (const BackgroundLoad& load : loads) {
        // Going back to the dashboard each time means the screen name has to change for every row,
        // so a load that does nothing cannot pass on the result of the row before.
        SceneManagerScript::LoadDashboardScene_NoAd();
        frame();
        load.operation();
        frame();
        EXPECT_EQ(screen(), load.screen);
        EXPECT_TRUE(engine_.screens().loadInBackground()) << load.screen;
    }
}

}  // namespace
