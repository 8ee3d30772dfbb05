import QtQuick
import QtQuick.Window
import Tavu
import "common"
import "ads"

// The game's window: a 9:16 stage of 1080 x 1920 design pixels, scaled to
// fit the window like a phone screen, showing the current screen.
Window {
    id: window
    width: 450
    height: 800
    minimumWidth: 270
    minimumHeight: 480
    visible: true
    title: qsTr("Tavu")
    color: "#23305E"

    Item {
        id: stage
        objectName: "Stage"
        width: 1080
        height: 1920
        anchors.centerIn: parent
        scale: Math.min(window.width / width, window.height / height)
        clip: true
        focus: true

        Loader {
            id: screenLoader
            objectName: "ScreenLoader"
            anchors.fill: parent
            source: App.screens.source
            asynchronous: App.screens.loadInBackground
            onLoaded: {
                if (item && item.hasOwnProperty("controller"))
                    item.controller = App.screens.controller
                item.objectName = App.screens.currentName
            }
        }

        Alerts {
            objectName: "AlertHost"
            alerts: App.alerts
        }

        AdLayer {
            objectName: "AdLayer"
            anchors.fill: parent
            screenWidth: window.width
        }

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Back || event.key === Qt.Key_Escape) {
                App.backPressed()
                event.accepted = true
            }
        }
    }
}
