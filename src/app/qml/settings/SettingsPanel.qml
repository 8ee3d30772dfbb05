import QtQuick
import Tavu
import Tavu.Services
import "../common"
import "../leaderboard"

// The settings tab: the player's card with the profile panel, the social
// login, the entries (music, vibration, language, tutorial, sharing, links,
// the name quiz) and the game's version; each entry's panel over the page.
Item {
    id: page
    objectName: "SettingsPanel"
    required property QtObject settings
    // The recent matches and their review (opened by the dashboard).
    signal recentMatchesRequested()
    anchors.fill: parent

    TavuText {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        y: 60
        text: Lang.t("SETTINGS", "Settings")
        outlined: true
        font.pixelSize: 96
    }

    // The player's card.
    Panel {
        id: card
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: title.bottom
        anchors.topMargin: 24
        width: 1000; height: 240
        PlayerFace {
            id: face
            objectName: "profileImage"
            x: 60
            width: 150; height: 150
            anchors.verticalCenter: parent.verticalCenter
            address: page.settings.profileImage.startsWith("http") ? page.settings.profileImage : ""
            avatar: page.settings.profileImage.startsWith("http") ? "" : page.settings.profileImage
        }
        TavuText {
            objectName: "userNameText"
            anchors.left: face.right
            anchors.leftMargin: 30
            anchors.right: editButton.left
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            text: page.settings.userNameText
            color: "#23305E"
            font.pixelSize: 56
        }
        TavuButton {
            id: editButton
            objectName: "profileEditButton"
            anchors.right: parent.right
            anchors.rightMargin: 56
            anchors.verticalCenter: parent.verticalCenter
            width: 300; height: 120
            tone: "orange"
            text: Lang.t("EDIT_PROFILE", "Edit Profile")
            onClicked: page.settings.ProfileEditClick()
        }
    }

    TavuButton {
        id: socialButton
        objectName: "facebookButton"
        visible: page.settings.facebookButton
        enabled: page.settings.facebookButtonEnabled
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: card.bottom
        anchors.topMargin: 24
        width: 1000; height: 120
        tone: "blue"
        text: Lang.t("LOGIN_WITH_FACEBOOK", "Login with Facebook")
        onClicked: page.settings.FacebookClick()
    }

    Grid {
        id: entries
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: socialButton.visible ? socialButton.bottom : card.bottom
        anchors.topMargin: 28
        columns: 2
        columnSpacing: 20
        rowSpacing: 18
        SettingsEntry {
            objectName: "musicButton"
            glyph: "♫"; label: Lang.t("MUSIC", "Music"); state_: page.settings.musicStateText
            onClicked: page.settings.MusicClick()
        }
        SettingsEntry {
            objectName: "vibrateButton"
            glyph: "≋"; label: Lang.t("VIBRATION", "Vibration"); state_: page.settings.vibrateStateText
            onClicked: page.settings.VibrateClick()
        }
        SettingsEntry {
            objectName: "languageButton"
            glyph: "A"; tint: "#8FD1E8"; label: Lang.t("LANGUAGE", "Language")
            state_: Lang.availableLanguagesLocal[Math.max(0, Lang.availableLanguages.indexOf(Lang.currentLanguage))]
            onClicked: page.settings.LanguageClick()
        }
        SettingsEntry {
            objectName: "tutorialButton"
            glyph: "?"; tint: "#8FD1E8"; label: Lang.t("TUTORIAL", "Tutorial")
            onClicked: page.settings.TutorialClick()
        }
        SettingsEntry {
            objectName: "RecentMatchesButton"
            glyph: "★"; tint: "#F2C94C"; label: Lang.t("RECENT_MATCHES", "Recent Matches")
            onClicked: page.recentMatchesRequested()
        }
        SettingsEntry {
            objectName: "shareButton"
            glyph: "↗"; tint: "#9BDB8A"; label: Lang.t("SHARE", "Share")
            onClicked: page.settings.ShareClick()
        }
        SettingsEntry {
            objectName: "inviteFriendsButton"
            glyph: "☺"; tint: "#9BDB8A"; label: Lang.t("INVITE_FRIENDS", "Invite Friends")
            onClicked: page.settings.InviteFriendsClick()
        }
        SettingsEntry {
            objectName: "rateUsButton"
            glyph: "★"; tint: "#F5B83D"; label: Lang.t("RATE_US", "Rate Us")
            onClicked: page.settings.RateUsClick()
        }
        SettingsEntry {
            objectName: "quizButton"
            glyph: "✎"; tint: "#F5B83D"; label: Lang.t("NAME_QUIZ", "Name Quiz")
            onClicked: page.settings.QuizClick()
        }
        SettingsEntry {
            objectName: "aboutUsButton"
            glyph: "i"; tint: "#D7B8F0"; label: Lang.t("ABOUT_US", "About Us")
            onClicked: page.settings.AboutUsClick()
        }
        SettingsEntry {
            objectName: "privacyPolicyButton"
            glyph: "⚑"; tint: "#D7B8F0"; label: Lang.t("PRIVACY_POLICY", "Privacy Policy")
            onClicked: page.settings.PrivacyPolicyClick()
        }
        SettingsEntry {
            objectName: "ourGamesButton"
            glyph: "♣"; tint: "#F2A07B"; label: Lang.t("OUR_GAMES", "Our Games")
            onClicked: page.settings.OurGamesClick()
        }
        SettingsEntry {
            glyph: "v"; tint: "#C9D3E0"
            label: Lang.t("VERSION", "Version")
            state_: App.version
            onClicked: page.settings.AboutUsClick()
        }
    }

    SwitchPanel {
        objectName: "musicControlPanel"
        visible: page.settings.musicControlPanel
        title: Lang.t("MUSIC", "Music")
        isOn: page.settings.musicOnToggle
        onName: "musicOnToggle"; offName: "musicOffToggle"; okName: "okMusicButton"
        onTurnedOn: page.settings.MusicOnToggle()
        onTurnedOff: page.settings.MusicOffToggle()
        onOk: page.settings.OkMusicClick()
    }
    SwitchPanel {
        objectName: "vibrateControlPanel"
        visible: page.settings.vibrateControlPanel
        title: Lang.t("VIBRATION", "Vibration")
        note: Lang.t("VIBRATION_NOTE", "Also plays the button clicks.")
        isOn: page.settings.vibrateOnToggle
        onName: "vibrateOnToggle"; offName: "vibrateOffToggle"; okName: "okVibrateButton"
        onTurnedOn: page.settings.VibrateOnToggle()
        onTurnedOff: page.settings.VibrateOffToggle()
        onOk: page.settings.OkVibrateClick()
    }

    LanguagesPanel { languages: page.settings.languages; settings: page.settings }
    AboutUsPanel { aboutUs: page.settings.aboutUs; settings: page.settings }
    ProfileEditPanel { profile: page.settings.profileEdit }
    QuizPanel { quiz: page.settings.quiz }
    SharePanel { share: page.settings.share }
}
