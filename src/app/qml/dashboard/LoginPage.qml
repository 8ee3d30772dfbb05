import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The login page over the dashboard: the social and the guest button, and
// the guest name panel where a new guest picks a name and an avatar.
Item {
    id: page
    required property QtObject login
    anchors.fill: parent
    z: 40

    Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.55 }
    MouseArea { anchors.fill: parent }

    Panel {
        objectName: "loginPanel"
        visible: page.login.loginPanel
        width: 900; height: 820
        anchors.centerIn: parent

        Column {
            anchors.centerIn: parent
            spacing: 44
            TavuText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.t("LOGIN", "Login")
                color: "#23305E"
                font.pixelSize: 88
            }
            TavuText {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 720
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Lang.t("LOGIN_MSG", "Save your coins and play with friends around the world")
                color: "#6B3FA0"
                font.pixelSize: 44
            }
            TavuButton {
                objectName: "facebookBtn"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 700; height: 150
                tone: "blue"
                enabled: page.login.facebookBtn
                text: Lang.t("FACEBOOK_LOGIN", "Login with Facebook")
                onClicked: if (enabled) page.login.FBLogin()
            }
            TavuButton {
                objectName: "guestBtn"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 700; height: 150
                tone: "orange"
                enabled: page.login.guestBtn
                text: Lang.t("GUEST_LOGIN", "Play as guest")
                onClicked: if (enabled) page.login.ShowGuestNamePanel()
            }
        }
    }

    Panel {
        objectName: "guestNamePanel"
        visible: page.login.guestNamePanel
        width: 940; height: 1180
        anchors.centerIn: parent

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 80
            spacing: 40
            TavuText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.t("ENTER_NAME", "Your name")
                color: "#23305E"
                font.pixelSize: 72
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 720; height: 130; radius: 32
                color: "#FFFFFF"
                border.color: "#F6D9A8"; border.width: 6
                TextInput {
                    id: nameField
                    objectName: "usernameText"
                    anchors.fill: parent
                    anchors.margins: 24
                    verticalAlignment: TextInput.AlignVCenter
                    horizontalAlignment: TextInput.AlignHCenter
                    font.family: App.fontFamily
                    font.pixelSize: 58
                    color: "#23305E"
                    maximumLength: 16
                    clip: true
                    text: page.login.usernameText
                    onTextEdited: page.login.SetGuestName(text)
                }
            }
            TavuText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.t("CHOOSE_AVATAR", "Choose your avatar")
                color: "#6B3FA0"
                font.pixelSize: 46
            }
            Grid {
                anchors.horizontalCenter: parent.horizontalCenter
                columns: 5
                spacing: 18
                Repeater {
                    model: page.login.avatars
                    delegate: Item {
                        required property var modelData
                        objectName: "Avatar_" + modelData.id
                        width: 140; height: 140
                        Rectangle {
                            anchors.fill: parent
                            radius: 70
                            color: page.login.avatar === modelData.id ? "#F5B83D" : "transparent"
                        }
                        Image {
                            anchors.fill: parent
                            anchors.margins: 10
                            source: modelData.image
                            fillMode: Image.PreserveAspectFit
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: { App.playClick(); page.login.SelectAvatar(modelData.id) }
                        }
                    }
                }
            }
        }
        TavuButton {
            objectName: "guestLoginBtn"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 70
            width: 600; height: 150
            tone: "green"
            enabled: page.login.guestLoginBtn
            text: Lang.t("PLAY", "Play")
            onClicked: if (enabled) page.login.GuestLogin()
        }
    }
}
