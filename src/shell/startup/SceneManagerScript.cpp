/*
 * Turns button presses into screen changes on the current engine's screen manager, opening a
 * screen directly or handing it to the background opener. Dashboard and reload requests may first
 * pass through an interstitial: if the ads accept, the change waits for their completion,
 * otherwise it runs at once. The installed ads pointer is the only state that can change here. The
 * engine is looked up at the moment of the change, so a late completion acts on whichever engine
 * is current then.
 */
#include "SceneManagerScript.h"

#include "SCENE_CONSTANTS.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "shell/sound/AudioManager.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScenes, "tavu.scenes")

namespace tavu {

namespace {

// No ad service: every interstitial is declined.
class NoInterstitialAds final : public IInterstitialAds {
public:
    bool ShowInterstitial(std::function<void()>) override { return false; }
};

NoInterstitialAds g_noAds;
// Not owned: the installed object must outlive its use here, or be replaced with nullptr before it
// is destroyed.
IInterstitialAds* g_ads = nullptr;

engine::ScreenManager* screens() {
    engine::Engine* engine = engine::Engine::current();
    if (!engine)
        qCWarning(lcScenes) << "no engine: the screen change is ignored";
    return engine ? &engine->screens() : nullptr;
}

void load(const char* name) {
    if (auto* s = screens())
        s->open(QString::fromLatin1(name));
}

void loadInBackground(const char* name) {
    if (auto* s = screens())
        s->openInBackground(QString::fromLatin1(name));
}

// The ads' completion may come after the screen that asked is gone: it only
// calls the static operations.
void afterInterstitial(void (*then)()) {
    // By the ShowInterstitial contract just one path runs `then`: true leaves it to the
    // completion, false means the completion is never called.
    if (!SceneManagerScript::interstitialAds().ShowInterstitial([then] { then(); }))
        then();
}

}  // namespace

void SceneManagerScript::setInterstitialAds(IInterstitialAds* ads) {
    g_ads = ads;
}
IInterstitialAds& SceneManagerScript::interstitialAds() {
    return g_ads ? *g_ads : g_noAds;
}

void SceneManagerScript::LoadDashboardScene() {
    afterInterstitial(&LoadDashboardSceneAfterAd);
}

void SceneManagerScript::LoadDashboardSceneAfterAd() {
    // Without an audio manager the dashboard still opens, only without starting its music.
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlayMusicSound();
    load(SCENE_CONSTANTS::DASHBOARD_SCENE);
}

void SceneManagerScript::LoadDashboardScene_NoAd() {
    LoadDashboardSceneAfterAd();
}

void SceneManagerScript::LoadComputerScene() {
    loadInBackground(SCENE_CONSTANTS::COMPUTER_SCENE);
}
void SceneManagerScript::LoadOfflineScene() {
    loadInBackground(SCENE_CONSTANTS::OFFLINE_SCENE);
}
void SceneManagerScript::LoadOnlineScene() {
    loadInBackground(SCENE_CONSTANTS::ONLINE_SCENE);
}
void SceneManagerScript::LoadTComputerScene() {
    loadInBackground(SCENE_CONSTANTS::TOURNAMENT_SCENE);
}
void SceneManagerScript::LoadTutorialScene1() {
    loadInBackground(SCENE_CONSTANTS::TUTORIAL1_SCENE);
}
void SceneManagerScript::LoadTutorialScene2() {
    loadInBackground(SCENE_CONSTANTS::TUTORIAL2_SCENE);
}
void SceneManagerScript::LoadTutorialScene3() {
    loadInBackground(SCENE_CONSTANTS::TUTORIAL3_SCENE);
}
void SceneManagerScript::LoadTutorialScene4() {
    loadInBackground(SCENE_CONSTANTS::TUTORIAL4_SCENE);
}

void SceneManagerScript::ReloadScene() {
    auto* s = screens();
    if (!s)
        return;
    // An empty name means there is no screen to reopen, so the request ends without a change.
    const QString active = s->currentName();
    if (active.isEmpty())
        return;
    s->open(active);
}

void SceneManagerScript::ReloadSceneAfterAd() {
    afterInterstitial(&ReloadScene);
}

void SceneManagerScript::QuitGame() {
    qCInfo(lcScenes) << "quitting";
    // Queued, so the handler that asked for the quit returns before the event loop acts on it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

}  // namespace tavu
