import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The share panel: the picture of the screen and the share text, to copy,
// to mail, or to send with the messaging app.
SettingsDialog {
    id: panel
    objectName: "sharePanel"
    required property QtObject share
    visible: share.sharePanel
    title: Lang.t("SHARE", "Share")
    panelWidth: 960; panelHeight: 1300
    onDismissed: share.CloseClick()

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 26
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300; height: 533
            color: "#23305E"
            radius: 16
            visible: panel.share.screenshotUrl !== ""
            Image {
                objectName: "screenshot"
                anchors.fill: parent
                anchors.margins: 8
                source: panel.share.screenshotUrl
                fillMode: Image.PreserveAspectFit
                cache: false
            }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 800; height: shareText.implicitHeight + 40
            radius: 24
            color: "#FFFFFF"
            border.color: "#F6D9A8"; border.width: 4
            TavuText {
                id: shareText
                objectName: "shareText"
                anchors.centerIn: parent
                width: 760
                wrapMode: Text.WordWrap
                text: panel.share.shareText
                color: "#23305E"
                font.pixelSize: 32
                font.weight: Font.Medium
            }
        }
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: 20
        Row {
            spacing: 24
            anchors.horizontalCenter: parent.horizontalCenter
            TavuButton {
                objectName: "copyShareButton"
                width: 380; height: 120
                tone: "orange"
                text: Lang.t("COPY", "Copy")
                onClicked: panel.share.CopyClick()
            }
            TavuButton {
                objectName: "mailShareButton"
                width: 380; height: 120
                tone: "orange"
                text: Lang.t("EMAIL", "E-mail")
                onClicked: panel.share.EmailClick()
            }
        }
        Row {
            spacing: 24
            anchors.horizontalCenter: parent.horizontalCenter
            TavuButton {
                objectName: "messagingShareButton"
                visible: panel.share.messagingButton
                width: 380; height: 120
                tone: "green"
                text: "WhatsApp"
                onClicked: panel.share.MessagingClick()
            }
            TavuButton {
                width: 380; height: 120
                tone: "blue"
                text: Lang.t("CLOSE", "Close")
                onClicked: panel.share.CloseClick()
            }
        }
    }
}
