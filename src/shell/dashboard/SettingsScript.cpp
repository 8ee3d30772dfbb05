/*
 * Backs the settings tab by holding the texts and flags that QML shows and passing clicks on to
 * the login, profile, quiz, sharing and audio code. Setup() loads the stored account and switches
 * into members, and the handlers then change those members and emit changed(). Switch changes are
 * also written to the store at once. Words taken from the localisation are cached as strings, so a
 * language subscription fetches them again. The operators' links come from the cached settings at
 * the moment of use. PanelOpen() and ClosePanel() treat the tab's own panels and those of its
 * child objects as one stack.
 */
#include "shell/dashboard/SettingsScript.h"

#include "accounts/FBLoginManager.h"
#include "accounts/HeaderPanelUserProfile.h"
#include "accounts/ProfileEditScript.h"
#include "accounts/QuizScript.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/session/GameSession.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/dashboard/ShareScreenShotScript.h"
#include "shell/dashboard/UrlOpener.h"
#include "shell/settings/Settings.h"
#include "shell/sound/AudioManager.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/startup/SceneManagerScript.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSettings, "tavu.settings")

namespace tavu::shell {

namespace {

// Falls back to a default-built AboutUs while no settings are cached, so callers need no check of
// their own.
AboutUs CachedAboutUs() {
    const auto settings = GetCachedSettings();
    return settings ? settings->aboutUs : AboutUs{};
}

}  // namespace

// --- AboutUsScript ---

AboutUsScript::AboutUsScript(QObject* parent) : QObject(parent) {
    Setup();
}

void AboutUsScript::Setup() {
    websiteUrl = QString::fromStdString(CachedAboutUs().websiteUrl);
    // With the fallback word and application version 1.2.0 this reads "Version : 1.2.0".
    versionName = match::Localised("VERSION", QStringLiteral("Version")) + QStringLiteral(" : ") +
                  QCoreApplication::applicationVersion();
    emit changed();
}

void AboutUsScript::WebsiteClick() {
    // The same test as websiteUrlButton(), so a click without an address does nothing.
    if (!websiteUrl.isEmpty())
        IUrlOpener::Instance().OpenURL(QUrl(websiteUrl));
}

// --- LanguageSelection ---

LanguageSelection::LanguageSelection(QObject* parent)
    : QObject(parent), languageChange_(MLS::LanguageManager::subscribe([this] { emit changed(); })) {}

QVariantList LanguageSelection::languageObjects() const {
    const auto* manager = MLS::LanguageManager::instance();
    // Without a language manager the tick goes to English.
    const QString current = manager ? manager->currentLanguage() : QStringLiteral("English");
    QVariantList list;
    const auto& names = MLS::LanguageManager::available_languages;
    // The two name lists are matched by index and must keep the same order. value(i) gives an
    // empty entry if the local names are fewer.
    for (qsizetype i = 0; i < names.size(); ++i)
        list.append(QVariantMap{{QStringLiteral("name"), names[i]},
                                {QStringLiteral("local"), MLS::LanguageManager::available_languages_local.value(i)},
                                {QStringLiteral("ticked"), names[i] == current}});
    return list;
}

void LanguageSelection::Select(const QString& language) {
    if (auto* manager = MLS::LanguageManager::instance())
        manager->SelectLanguage(language);
    // Sent even without a manager, so that the view reads the ticks again from the real state.
    emit changed();
}

// --- SettingsScript ---

SettingsScript::SettingsScript(QObject* parent)
    : Component(parent),
      fBLoginManager(new accounts::FBLoginManager(this)),
      profileEdit(new accounts::ProfileEditScript(this)),
      quiz(new accounts::QuizScript(this)),
      aboutUs(new AboutUsScript(this)),
      languages(new LanguageSelection(this)),
      share(new ShareScreenShotScript(this)) {
    // The ON and OFF words and the version line are stored already translated, so a language
    // change has to rebuild them; a signal alone would show the old words again.
    languageChange_ = MLS::LanguageManager::subscribe([this] {
        SetStateWords();
        aboutUs->Setup();
    });
    // An edited profile reaches the tab through this callback, without another Setup().
    profileEdit->onProfileUpdated = [this](const QString& name, int avatarId) { SetProfile(name, avatarId); };
    // PanelOpen() depends on the state of these three children, so their signals are passed on and
    // a listener needs only this object's changed().
    connect(profileEdit, &accounts::ProfileEditScript::changed, this, &SettingsScript::changed);
    connect(quiz, &accounts::QuizScript::changed, this, &SettingsScript::changed);
    connect(share, &ShareScreenShotScript::changed, this, &SettingsScript::changed);
    // Gives the switch texts their words before start() has run Setup().
    SetStateWords();
}

SettingsScript::~SettingsScript() = default;

// These accessors are defined here because the header only forward-declares the classes, and the
// conversion to QObject* needs their full definition.
QObject* SettingsScript::profileEditObject() const {
    return profileEdit;
}
QObject* SettingsScript::quizObject() const {
    return quiz;
}
QObject* SettingsScript::shareObject() const {
    return share;
}

// Both words have an empty fallback, so a switch shows no state text when the translation is
// missing.
void SettingsScript::SetStateWords() {
    ONText = match::Localised("ON", QString());
    OFFText = match::Localised("OFF", QString());
    emit changed();
}

void SettingsScript::Setup() {
    SetStateWords();
    loggedUser = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
    // The button is offered to everyone not logged in with Facebook, including when no account is
    // stored.
    facebookButton_ = !(loggedUser && loggedUser->loginType == online::L_FACEBOOK);
    if (loggedUser) {
        profileImage_ = accounts::HeaderPanelUserProfile::ProfileImage(*loggedUser);
        userName_ = QString::fromStdString(loggedUser->name.value_or(std::string()));
    } else {
        // Not logged in yet: the first avatar and the word for a player.
        profileImage_ = AVATAR_ASSETS::GetMyAvatar(AVATAR_ASSETS::avatars().begin()->first).toString();
        userName_ = match::Localised("PLAYER", QStringLiteral("Player"));
    }
    // The store keeps "off" flags, so true means silent; the On getters in the header invert them.
    soundOff_ = SaveLoadData::GetBoolean(SHA_PREF::IS_SOUND_OFF);
    sfxOff_ = SaveLoadData::GetBoolean(SHA_PREF::IS_SFX_OFF);
    aboutUs->Setup();
    emit changed();
}

void SettingsScript::SetProfile(const QString& name, int avatarId) {
    userName_ = name;
    // An id of -1 means the picture was not changed: SetProfile("Ann", -1) renames the player and
    // keeps the picture shown before.
    if (avatarId != -1)
        profileImage_ = AVATAR_ASSETS::GetMyAvatar(avatarId).toString();
    emit changed();
}

void SettingsScript::OpenLink(const std::string& url) {
    // An empty link is ignored, so the link buttons may call this without checking the settings.
    if (!url.empty())
        IUrlOpener::Instance().OpenURL(QUrl(QString::fromStdString(url)));
}

void SettingsScript::ProfileEditClick() {
    profileEdit->Show();
}

void SettingsScript::FacebookClick() {
    qCInfo(lcSettings) << "Facebook Click";
    // Disabled before the login starts, so a second click cannot start another one. Only the
    // second callback enables it again; the first leaves for the splash screen.
    facebookEnabled_ = false;
    emit changed();
    // The login may finish after this tab is destroyed, so both callbacks test the guarded pointer
    // before touching a member.
    QPointer<SettingsScript> self(this);
    fBLoginManager->FacebookLogin(
        [self] {
            if (self)
                self->engine().screens().open(QString::fromLatin1(SCENE_CONSTANTS::SPLASH_SCENE));
        },
        [self] {
            if (!self)
                return;
            self->facebookEnabled_ = true;
            emit self->changed();
        });
}

void SettingsScript::TutorialClick() {
    qCInfo(lcSettings) << "Tutorial Click";
    SceneManagerScript::LoadTutorialScene1();
}

void SettingsScript::MusicClick() {
    qCInfo(lcSettings) << "Music Control Click";
    musicPanel_ = true;
    emit changed();
}

void SettingsScript::VibrateClick() {
    qCInfo(lcSettings) << "Vibrate Control Click";
    vibratePanel_ = true;
    emit changed();
}

void SettingsScript::LanguageClick() {
    qCInfo(lcSettings) << "Language Control Click";
    languagesPanel_ = true;
    emit changed();
}

void SettingsScript::OurGamesClick() {
    qCInfo(lcSettings) << "Our Games Click";
    // Looked up on each click, so settings cached after the tab was set up are used too.
    OpenLink(CachedAboutUs().ourGamesUrl);
}

void SettingsScript::PrivacyPolicyClick() {
    qCInfo(lcSettings) << "Privacy Policy Click";
    OpenLink(CachedAboutUs().privacyPolicy);
}

void SettingsScript::InviteFriendsClick() {
    qCInfo(lcSettings) << "Invite Friends Click";
    // Inviting friends and ShareClick() open the same share panel.
    share->ShareScreenShotClick();
}

void SettingsScript::AboutUsClick() {
    // Refreshed before the panel opens, in case settings have been cached since the last Setup().
    aboutUs->Setup();
    aboutPanel_ = true;
    emit changed();
}

void SettingsScript::RateUsClick() {
    qCInfo(lcSettings) << "Rate Us Click";
    OpenLink(CachedAboutUs().playstoreLink);
}

void SettingsScript::QuizClick() {
    qCInfo(lcSettings) << "Quiz Click";
    quiz->Show();
}

void SettingsScript::ShareClick() {
    qCInfo(lcSettings) << "Share Click";
    share->ShareScreenShotClick();
}

void SettingsScript::OkMusicClick() {
    // The toggles have already stored their choice, so OK only hides the panel and there is
    // nothing to save or undo.
    musicPanel_ = false;
    emit changed();
}

void SettingsScript::OkVibrateClick() {
    vibratePanel_ = false;
    emit changed();
}

void SettingsScript::CloseAboutUs() {
    aboutPanel_ = false;
    emit changed();
}

void SettingsScript::CloseLanguages() {
    languagesPanel_ = false;
    emit changed();
}

void SettingsScript::MusicOffToggle() {
    // A repeated click on the active side changes nothing: no write to the store, no call to the
    // audio manager and no signal.
    if (soundOff_)
        return;
    soundOff_ = true;
    SaveLoadData::SetBoolean(SHA_PREF::IS_SOUND_OFF, true);
    if (auto* audio = AudioManager::Instance())
        audio->StopMusicSound();
    emit changed();
}

void SettingsScript::MusicOnToggle() {
    if (!soundOff_)
        return;
    soundOff_ = false;
    SaveLoadData::SetBoolean(SHA_PREF::IS_SOUND_OFF, false);
    // The choice is already stored, so it is kept even when there is no audio manager to act on
    // it.
    if (auto* audio = AudioManager::Instance())
        audio->PlayMusicSound();
    emit changed();
}

void SettingsScript::VibrateOffToggle() {
    if (sfxOff_)
        return;
    sfxOff_ = true;
    // The vibration switch is kept under the IS_SFX_OFF key. Unlike the music switch it calls no
    // audio code here.
    SaveLoadData::SetBoolean(SHA_PREF::IS_SFX_OFF, true);
    emit changed();
}

void SettingsScript::VibrateOnToggle() {
    if (!sfxOff_)
        return;
    sfxOff_ = false;
    SaveLoadData::SetBoolean(SHA_PREF::IS_SFX_OFF, false);
    emit changed();
}

bool SettingsScript::PanelOpen() const {
    // Must name the same panels as ClosePanel(). One missing there would be reported open while
    // the back key could not close it.
    return share->sharePanel() || quiz->quizPanel() || profileEdit->profileEditPanel() || musicPanel_ ||
           vibratePanel_ || aboutPanel_ || languagesPanel_;
}

void SettingsScript::ClosePanel() {
    // Closes at most one panel per call, in this fixed order. With the share and music panels both
    // open, the first call closes sharing and the next one music. With none open it does nothing.
    if (share->sharePanel()) {
        share->CloseClick();
    } else if (quiz->quizPanel()) {
        quiz->CancelButtonClick();
    } else if (profileEdit->profileEditPanel()) {
        profileEdit->CloseProfilePanel();
    } else if (musicPanel_) {
        OkMusicClick();
    } else if (vibratePanel_) {
        OkVibrateClick();
    } else if (aboutPanel_) {
        CloseAboutUs();
    } else if (languagesPanel_) {
        CloseLanguages();
    }
}

}  // namespace tavu::shell
