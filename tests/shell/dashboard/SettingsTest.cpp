// The settings tab: its switches and what obeys them, its links, the
// tutorial, the social-login button, the share panel and the share counter.
#include "AccountsFixture.h"

#include "engine/ScreenManager.h"
#include "services/connectivity/Alerts.h"
#include "services/localization/LanguageManager.h"
#include "shell/dashboard/SettingsScript.h"
#include "shell/dashboard/ShareScreenShotScript.h"
#include "shell/dashboard/UrlOpener.h"
#include "shell/settings/Settings.h"
#include "shell/sound/AudioManager.h"
#include "shell/sound/SoundSwitches.h"
#include "shell/startup/SCENE_CONSTANTS.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace tavu::shell {
namespace {

using accounts::AccountsTest;

// The system's program registry on a desktop: records what is opened; the
// messaging app is there or not.
struct FakeOpener final : IUrlOpener {
    std::vector<QUrl> opened;
    bool messagingApp = false;
    // Reports success without starting any program, and keeps the addresses in the order they were
    // opened.
    bool OpenURL(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    // Only the messaging scheme depends on the flag; every other address counts as one that can be
    // opened.
    bool CanOpen(const QUrl& url) const override {
        return url.scheme() != QLatin1String("whatsapp") || messagingApp;
    }
};

class SettingsTest : public AccountsTest {
protected:
    FakeOpener opener;

    // The base set-up comes first because newAudio needs the engine. Output is switched off before
    // the player is created, so the tests read counters and names instead of making noise.
    void SetUp() override {
        AccountsTest::SetUp();
        AudioManager::setOutputEnabled(false);
        IUrlOpener::setInstance(&opener);
        newAudio();
    }
    // The opener is a member of this fixture and is installed by pointer, so it has to be
    // withdrawn before the fixture goes away. The screen grabber is set through a static call too
    // and would otherwise carry over to the next test.
    void TearDown() override {
        IUrlOpener::setInstance(nullptr);
        ShareScreenShotScript::setScreenGrabber({});
        AccountsTest::TearDown();
    }
    // The run's sound player and language service (English).
    void newAudio() {
        // Each service is created only if none is registered, so the helper can be called both at
        // set-up and after a restart.
        if (!MLS::LanguageManager::instance())
            new MLS::LanguageManager(engine->servicesRoot());
        if (!AudioManager::Instance())
            new AudioManager(engine->servicesRoot());
        run(0.05);
    }
    AudioManager& audio() { return *AudioManager::Instance(); }
    // The effects that sound now, of click, clap and lose.
    std::string effects() {
        // Finds out what is audible by trying: it asks for each effect and sees whether the count
        // of started effects rises. The call therefore starts sounds itself, and a count to
        // compare with has to be read after it.
        std::string heard;
        for (auto [play, name] : {std::pair{&AudioManager::PlayClickSound, "click"},
                                  std::pair{&AudioManager::PlayClapSound, "clap"},
                                  std::pair{&AudioManager::PlayLoseSound, "lose"}}) {
            const int before = audio().effectsStarted();
            (audio().*play)();
            if (audio().effectsStarted() > before)
                heard += std::string(heard.empty() ? "" : " ") + name;
        }
        return heard;
    }
    // Replaces the whole cached settings, so any catalogue or name list stored before is gone.
    void cacheAboutUs(AboutUs about) {
        Settings settings;
        settings.aboutUs = std::move(about);
        SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, settings);
    }
};

TEST_F(SettingsTest, SwitchesAreStoredAndObeyedAfterARestart) {
    // The cases build on each other: "on again" starts from the stored state the case before it
    // left, so their order matters. They also show how the switches divide the effects: the music
    // switch silences music, clap and lose, while the vibration switch silences only the click.
    struct Case {
        const char* name;
        std::function<void(SettingsScript&)> flip;
        bool soundOff, sfxOff;
        const char* music;    // what plays after the flip
        const char* effects;  // which of click, clap, lose sound
    } cases[] = {
        {"music off", [](SettingsScript& s) { s.MusicOffToggle(); }, true, false, "", "click"},
        {"music on again", [](SettingsScript& s) { s.MusicOnToggle(); }, false, false, "menu_music", "click clap lose"},
        {"vibration off", [](SettingsScript& s) { s.VibrateOffToggle(); }, false, true, "menu_music", "clap lose"},
        {"vibration on again", [](SettingsScript& s) { s.VibrateOnToggle(); }, false, false, "menu_music",
         "click clap lose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner scope ends this script before the restart, so it does not outlive the
            // engine it was given. The script after the restart takes the engine's pointer afresh.
            SettingsScript settings(engine.get());
            run(0.05);
            c.flip(settings);
            EXPECT_EQ(audio().playingMusic().toStdString(), c.music);
        }
        restart();  // a new run of the same install
        newAudio();
        SettingsScript settings(engine.get());
        run(0.05);
        // Read from a new script after the restart, so the values can only have come from what the
        // flip stored.
        EXPECT_EQ(settings.musicOffToggle(), c.soundOff);
        EXPECT_EQ(settings.musicOnToggle(), !c.soundOff);
        EXPECT_EQ(settings.vibrateOffToggle(), c.sfxOff);
        EXPECT_EQ(settings.musicStateText(), c.soundOff ? QStringLiteral("OFF") : QStringLiteral("ON"));
        EXPECT_EQ(settings.vibrateStateText(), c.sfxOff ? QStringLiteral("OFF") : QStringLiteral("ON"));
        EXPECT_EQ(audio().playingMusic().toStdString(), c.soundOff ? "" : "menu_music")
            << "the sound player's start obeys the stored switch";
        EXPECT_EQ(effects(), c.effects);
    }
}

// The switch is written straight to the store here, with no toggle involved, so the second alert
// stays silent only if the stored value is looked up when the alert is shown.
TEST_F(SettingsTest, AlertsChimeUnlessTheMusicIsOff) {
    const int before = audio().effectsStarted();
    Alerts::Show(QString::fromLatin1(Alerts::NO_CONNECTION_ALERT));
    EXPECT_EQ(audio().effectsStarted(), before + 1);
    EXPECT_EQ(audio().lastEffect(), QStringLiteral("alert"));
    SaveLoadData::SetBoolean(SHA_PREF::IS_SOUND_OFF, true);
    Alerts::Show(QString::fromLatin1(Alerts::NO_CONNECTION_ALERT));
    EXPECT_EQ(audio().effectsStarted(), before + 1);
}

// The match icon writes the same stored switch as the settings tab but starts other music:
// switching on gives match_music, where the tab gives menu_music.
TEST_F(SettingsTest, MatchMusicIconFlipsTheSameSwitch) {
    MusicControl icon;
    ASSERT_TRUE(icon.musicOn());
    icon.Click();
    EXPECT_TRUE(SaveLoadData::GetBoolean(SHA_PREF::IS_SOUND_OFF));
    EXPECT_EQ(audio().playingMusic(), QString());
    icon.Click();
    EXPECT_EQ(audio().playingMusic(), QStringLiteral("match_music"));
    VibrationControl vibration;
    vibration.Click();
    EXPECT_TRUE(SaveLoadData::GetBoolean(SHA_PREF::IS_SFX_OFF));
    EXPECT_FALSE(VibrationControl().sfxOn()) << "read back as it was stored";
}

TEST_F(SettingsTest, LinksOpenTheOperatorsAddresses) {
    // Filled by position: website, privacy page, store page, other games, share message. The
    // clicks below go in a different order, so a mix-up of two links would show in the list of
    // opened addresses.
    cacheAboutUs({"https://tavu.example/", "https://tavu.example/privacy", "https://store.example/tavu",
                  "https://tavu.example/games", ""});
    SettingsScript settings(engine.get());
    settings.OurGamesClick();
    settings.PrivacyPolicyClick();
    settings.RateUsClick();
    settings.AboutUsClick();
    EXPECT_TRUE(settings.aboutUsPanel());
    EXPECT_TRUE(settings.aboutUs->websiteUrlButton());
    EXPECT_EQ(settings.aboutUs->versionNameText(), QStringLiteral("Version : ") + QCoreApplication::applicationVersion());
    settings.aboutUs->WebsiteClick();
    std::vector<QString> opened;
    for (const auto& url : opener.opened)
        opened.push_back(url.toString());
    EXPECT_EQ(opened, (std::vector<QString>{"https://tavu.example/games", "https://tavu.example/privacy",
                                            "https://store.example/tavu", "https://tavu.example/"}));

    // Links that are not set do nothing.
    cacheAboutUs({});
    opener.opened.clear();
    // A new script is made after the settings change, so the check does not depend on whether an
    // existing one would notice it. The website button is hidden when its link is empty, and
    // clicking it anyway opens nothing.
    SettingsScript blank(engine.get());
    blank.OurGamesClick();
    blank.PrivacyPolicyClick();
    blank.RateUsClick();
    blank.aboutUs->WebsiteClick();
    EXPECT_FALSE(blank.aboutUs->websiteUrlButton());
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(SettingsTest, TutorialButtonOpensTheFirstLesson) {
    // The tutorial's name has to be registered for the screen manager to go there. Only the
    // current name is checked afterwards, not what the screen contains.
    engine->screens().registerScreen(QString::fromLatin1(SCENE_CONSTANTS::TUTORIAL1_SCENE), QUrl("qrc:/x.qml"));
    SettingsScript settings(engine.get());
    settings.TutorialClick();
    run(0.1);
    EXPECT_EQ(engine->screens().currentName(), QString::fromLatin1(SCENE_CONSTANTS::TUTORIAL1_SCENE));
}

TEST_F(SettingsTest, SocialButtonOnlyForAGuest) {
    guestLogin(QStringLiteral("Ada"));
    SettingsScript guest(engine.get());
    run(0.05);
    EXPECT_TRUE(guest.facebookButton());
    EXPECT_EQ(guest.userNameText(), QStringLiteral("Ada"));
    // Changes nothing but the login type, so the missing button in the second script can be put
    // down to that alone.
    auto user = *copy();
    user.loginType = online::L_FACEBOOK;
    SaveLoadData::SetModel(SHA_PREF::USER_MODEL, user);
    SettingsScript social(engine.get());
    run(0.05);
    EXPECT_FALSE(social.facebookButton());
}

TEST_F(SettingsTest, SharePanelOffersTheTextAndThePicture) {
    // The last field is the share message. It holds two spaces, which shows that a message of
    // blanks alone counts as not set.
    cacheAboutUs({"", "", "https://store.example/tavu", "", "  "});
    // Supplies a picture of known size, so the test needs no visible window and can recognise the
    // saved file by its 108 by 192 pixels.
    ShareScreenShotScript::setScreenGrabber([] {
        QImage screen(108, 192, QImage::Format_ARGB32);
        screen.fill(Qt::darkBlue);
        return screen;
    });
    // Removes a picture left by an earlier run, which could otherwise pass for the one taken here.
    QFile::remove(ShareScreenShotScript::ScreenshotPath());
    SettingsScript settings(engine.get());
    settings.ShareClick();
    EXPECT_FALSE(settings.share->sharePanel()) << "the picture is taken at the end of the frame";
    run(0.05);
    ASSERT_TRUE(settings.share->sharePanel());
    const QString text = QStringLiteral(
        "Tavu is a fun to play game. Place the beads in the right position.Install Tavu:\n"
        "Google Play : https://store.example/tavu");
    EXPECT_EQ(settings.share->shareText(), text) << "a blank message: the built-in one";
    const QImage saved(ShareScreenShotScript::ScreenshotPath());
    EXPECT_EQ(saved.size(), QSize(108, 192));
    EXPECT_FALSE(settings.share->messagingButton()) << "no messaging app on this system";

    settings.share->CopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    settings.share->EmailClick();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].scheme(), QStringLiteral("mailto"));
    // The text holds spaces and a line break that travel percent-encoded in the address, so it has
    // to be fully decoded before the comparison.
    EXPECT_EQ(QUrlQuery(opener.opened[0]).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);

    // With the messaging app, the invite offers it too.
    opener.messagingApp = true;
    // The panel is closed and opened again through the other button, so the messaging button is
    // judged after the app has appeared.
    settings.share->CloseClick();
    settings.InviteFriendsClick();
    run(0.05);
    ASSERT_TRUE(settings.share->messagingButton());
    settings.share->MessagingClick();
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[1].scheme(), QStringLiteral("whatsapp"));
    EXPECT_EQ(QUrlQuery(opener.opened[1]).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);
}

TEST_F(SettingsTest, FiveSharesGiveFiveHundredCoinsOnce) {
    // Declared before the counter, whose callback keeps a reference to it.
    std::vector<int> rewards;
    WhatsAppShare counter([&](int coins) { rewards.push_back(coins); });
    counter.Refresh();
    EXPECT_EQ(counter.countText(), QStringLiteral("0/5"));
    // A click without the messaging app neither opens anything nor counts, which is why the total
    // of opened addresses further down is five and not six.
    counter.Click();
    EXPECT_TRUE(opener.opened.empty()) << "without the messaging app nothing happens";
    EXPECT_EQ(counter.countText(), QStringLiteral("0/5"));

    opener.messagingApp = true;
    for (int i = 1; i <= 4; ++i) {
        counter.Click();
        EXPECT_EQ(counter.countText(), QString::number(i) + QStringLiteral("/5"));
        // Each share fills a fifth of the bar. The comparison allows for rounding, since a product
        // such as 3 * 0.2 is not exactly 0.6 in binary.
        EXPECT_DOUBLE_EQ(counter.fill(), i * 0.2);
    }
    EXPECT_TRUE(rewards.empty());
    // The fifth click pays out and starts the count again in one step, so the text goes from 4/5
    // to 0/5 and 5/5 is not seen after a click. The stored count returns to 0 too, or a restart
    // would pay again.
    counter.Click();
    EXPECT_EQ(rewards, (std::vector<int>{500}));
    EXPECT_EQ(counter.countText(), QStringLiteral("0/5"));
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::WHATSAPP_SHARE_COUNT), 0);
    EXPECT_EQ(opener.opened.size(), 5u);

    // A stored count of 7 is 5: the reward at once.
    SaveLoadData::SetInt(SHA_PREF::WHATSAPP_SHARE_COUNT, 7);
    WhatsAppShare restarted([&](int coins) { rewards.push_back(coins); });
    // Refresh alone pays the reward when the stored count is already full, with no click needed.
    // The count is then back at 0, and the list shows one payment of 500 for the 7 stored shares.
    restarted.Refresh();
    EXPECT_EQ(rewards, (std::vector<int>{500, 500}));
    EXPECT_EQ(restarted.countText(), QStringLiteral("0/5"));
}

}  // namespace
}  // namespace tavu::shell
