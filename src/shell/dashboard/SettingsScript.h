#pragma once

#include "engine/Component.h"
#include "online/records/Records.h"
#include "services/localization/LanguageManager.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

namespace tavu::accounts {
class FBLoginManager;
class ProfileEditScript;
class QuizScript;
}  // namespace tavu::accounts

namespace tavu::shell {

class ShareScreenShotScript;

// The about panel: the operators' website and the game's version.
class AboutUsScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString websiteUrlText READ websiteUrlText NOTIFY changed)
    Q_PROPERTY(QString versionNameText READ versionNameText NOTIFY changed)
    Q_PROPERTY(bool websiteUrlButton READ websiteUrlButton NOTIFY changed)
public:
    explicit AboutUsScript(QObject* parent = nullptr);
    QString websiteUrl;
    QString versionName;

    // Reads the address and the version again (also after a language change).
    void Setup();
    Q_INVOKABLE void WebsiteClick();

    QString websiteUrlText() const { return websiteUrl; }
    QString versionNameText() const { return versionName; }
    bool websiteUrlButton() const { return !websiteUrl.isEmpty(); }

signals:
    void changed();
};

// The language list: one item per language, its own name shown, a tick on
// the current one; a click switches the language.
class LanguageSelection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList languageObjects READ languageObjects NOTIFY changed)
public:
    explicit LanguageSelection(QObject* parent = nullptr);
    Q_INVOKABLE void Select(const QString& language);
    QVariantList languageObjects() const;

signals:
    void changed();

private:
    MLS::LanguageManager::Subscription languageChange_;
};

// The settings tab: the player's name and picture with the profile panel,
// the music and vibration switches, the language list, the social login, the
// tutorial, the operators' links, sharing, the name quiz and the version.
class SettingsScript : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(QString userNameText READ userNameText NOTIFY changed)
    Q_PROPERTY(QString profileImage READ profileImage NOTIFY changed)
    Q_PROPERTY(bool facebookButton READ facebookButton NOTIFY changed)
    Q_PROPERTY(bool facebookButtonEnabled READ facebookButtonEnabled NOTIFY changed)
    Q_PROPERTY(QString musicStateText READ musicStateText NOTIFY changed)
    Q_PROPERTY(QString vibrateStateText READ vibrateStateText NOTIFY changed)
    Q_PROPERTY(bool musicOnToggle READ musicOnToggle NOTIFY changed)
    Q_PROPERTY(bool musicOffToggle READ musicOffToggle NOTIFY changed)
    Q_PROPERTY(bool vibrateOnToggle READ vibrateOnToggle NOTIFY changed)
    Q_PROPERTY(bool vibrateOffToggle READ vibrateOffToggle NOTIFY changed)
    Q_PROPERTY(bool musicControlPanel READ musicControlPanel NOTIFY changed)
    Q_PROPERTY(bool vibrateControlPanel READ vibrateControlPanel NOTIFY changed)
    Q_PROPERTY(bool aboutUsPanel READ aboutUsPanel NOTIFY changed)
    Q_PROPERTY(bool languagesPanel READ languagesPanel NOTIFY changed)
    Q_PROPERTY(QObject* profileEdit READ profileEditObject CONSTANT)
    Q_PROPERTY(QObject* quiz READ quizObject CONSTANT)
    Q_PROPERTY(QObject* aboutUs READ aboutUsObject CONSTANT)
    Q_PROPERTY(QObject* languages READ languagesObject CONSTANT)
    Q_PROPERTY(QObject* share READ shareObject CONSTANT)
public:
    explicit SettingsScript(QObject* parent = nullptr);
    ~SettingsScript() override;

    accounts::FBLoginManager* fBLoginManager;
    accounts::ProfileEditScript* profileEdit;
    accounts::QuizScript* quiz;
    AboutUsScript* aboutUs;
    LanguageSelection* languages;
    ShareScreenShotScript* share;
    std::optional<online::User> loggedUser;
    QString ONText, OFFText;

    void start() override { Setup(); }
    // Reads the account and the switches again.
    Q_INVOKABLE void Setup();

    Q_INVOKABLE void ProfileEditClick();
    Q_INVOKABLE void FacebookClick();
    Q_INVOKABLE void TutorialClick();
    Q_INVOKABLE void MusicClick();
    Q_INVOKABLE void VibrateClick();
    Q_INVOKABLE void LanguageClick();
    Q_INVOKABLE void OurGamesClick();
    Q_INVOKABLE void PrivacyPolicyClick();
    Q_INVOKABLE void InviteFriendsClick();
    Q_INVOKABLE void AboutUsClick();
    Q_INVOKABLE void RateUsClick();
    Q_INVOKABLE void QuizClick();
    Q_INVOKABLE void ShareClick();
    Q_INVOKABLE void OkMusicClick();
    Q_INVOKABLE void OkVibrateClick();
    Q_INVOKABLE void CloseAboutUs();
    Q_INVOKABLE void CloseLanguages();
    // The toggles act only when they become on.
    Q_INVOKABLE void MusicOffToggle();
    Q_INVOKABLE void MusicOnToggle();
    Q_INVOKABLE void VibrateOffToggle();
    Q_INVOKABLE void VibrateOnToggle();

    // Whether one of the tab's panels is open, and closing the top one (the back key).
    bool PanelOpen() const;
    void ClosePanel();

    QString userNameText() const { return userName_; }
    QString profileImage() const { return profileImage_; }
    bool facebookButton() const { return facebookButton_; }
    bool facebookButtonEnabled() const { return facebookEnabled_; }
    QString musicStateText() const { return soundOff_ ? OFFText : ONText; }
    QString vibrateStateText() const { return sfxOff_ ? OFFText : ONText; }
    bool musicOnToggle() const { return !soundOff_; }
    bool musicOffToggle() const { return soundOff_; }
    bool vibrateOnToggle() const { return !sfxOff_; }
    bool vibrateOffToggle() const { return sfxOff_; }
    bool musicControlPanel() const { return musicPanel_; }
    bool vibrateControlPanel() const { return vibratePanel_; }
    bool aboutUsPanel() const { return aboutPanel_; }
    bool languagesPanel() const { return languagesPanel_; }

signals:
    void changed();

private:
    void SetStateWords();
    void SetProfile(const QString& name, int avatarId);
    static void OpenLink(const std::string& url);
    QObject* profileEditObject() const;
    QObject* quizObject() const;
    QObject* aboutUsObject() const { return aboutUs; }
    QObject* languagesObject() const { return languages; }
    QObject* shareObject() const;

    MLS::LanguageManager::Subscription languageChange_;
    QString userName_, profileImage_;
    bool facebookButton_ = true;
    bool facebookEnabled_ = true;
    bool soundOff_ = false;
    bool sfxOff_ = false;
    bool musicPanel_ = false;
    bool vibratePanel_ = false;
    bool aboutPanel_ = false;
    bool languagesPanel_ = false;
};

}  // namespace tavu::shell
