import QtQuick
import Tavu
import Tavu.Services
import "../common"
import "../leaderboard"

// The profile panel: the player's name and the avatar picker.
SettingsDialog {
    id: panel
    objectName: "profileEditPanel"
    required property QtObject profile
    visible: profile.profileEditPanel
    title: Lang.t("EDIT_PROFILE", "Edit Profile")
    panelWidth: 960; panelHeight: 1400
    onDismissed: profile.CloseProfilePanel()

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 30
        PlayerFace {
            objectName: "Avatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220; height: 220
            address: panel.profile.avatar.profileAddress
            avatar: panel.profile.avatar.profileImage
        }
        TextField {
            inputName: "usernameText"
            anchors.horizontalCenter: parent.horizontalCenter
            value: panel.profile.usernameText
            onEdited: (text) => panel.profile.SetUsername(text)
        }
        TavuText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.t("CHOOSE_AVATAR", "Choose Avatar")
            color: "#6B3FA0"
            font.pixelSize: 46
        }
        Grid {
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 5
            spacing: 18
            Repeater {
                model: panel.profile.avatars
                delegate: Item {
                    required property var modelData
                    objectName: "Avatar_" + modelData.id
                    width: 140; height: 140
                    Rectangle {
                        anchors.fill: parent
                        radius: 70
                        color: panel.profile.avatar.id === modelData.id ? "#F5B83D" : "transparent"
                    }
                    Image {
                        anchors.fill: parent
                        anchors.margins: 10
                        source: modelData.image
                        fillMode: Image.PreserveAspectFit
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { App.playClick(); panel.profile.AvatarClicked(modelData.id) }
                    }
                }
            }
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: 30
        TavuButton {
            objectName: "cancelButton"
            width: 360; height: 140
            tone: "blue"
            text: Lang.t("CANCEL", "Cancel")
            onClicked: panel.profile.CloseProfilePanel()
        }
        TavuButton {
            objectName: "continueButton"
            width: 360; height: 140
            tone: "green"
            enabled: panel.profile.continueButton
            text: Lang.t("CONTINUE", "Continue")
            onClicked: panel.profile.UpdateUserProfile()
        }
    }
}
