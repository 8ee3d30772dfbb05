import QtQuick
import Tavu.Services
import "../common"

// Shown while a list is being read: a turning star and a word.
Item {
    id: loading
    objectName: "ui_LoadingPanel"
    anchors.fill: parent
    z: 30
    MouseArea { anchors.fill: parent }
    Column {
        anchors.centerIn: parent
        spacing: 30
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/UI/star_filled.png"
            width: 150; height: 150
            RotationAnimation on rotation {
                running: loading.visible
                from: 0; to: 360; duration: 1400; loops: Animation.Infinite
            }
        }
        TavuText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.t("LOADING", "Loading...")
            font.pixelSize: 54
            outlined: true
        }
    }
}
