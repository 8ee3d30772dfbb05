import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The full picture of a store item over the store: a board, or a bead in
// three slots. Its close button works once the picture has loaded (or failed).
Item {
    id: root
    objectName: "StorePreview"
    required property QtObject page
    readonly property bool isBoard: page.currentEquipMode === 0
    anchors.fill: parent
    visible: page.previewShown
    z: 70

    Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.8 }
    MouseArea { anchors.fill: parent; onClicked: root.page.ClosePreview() }

    Panel {
        id: panel
        width: 940; height: 1080
        anchors.centerIn: parent
        MouseArea { anchors.fill: parent }

        Rectangle {
            id: frame
            anchors.horizontalCenter: parent.horizontalCenter
            y: 70
            width: 800; height: 800
            radius: 40
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#3A4A8C" }
                GradientStop { position: 1.0; color: "#23305E" }
            }
            CachedImage {
                visible: root.isBoard
                anchors.centerIn: parent
                width: 740; height: 740
                source: root.isBoard ? root.page.previewPicture : ""
                placeholder: root.page.loaderIcon
                spinPlaceholder: true
                scale: ready ? 1 : 0.2
                onEnded: root.page.PreviewLoadEnded()
            }
            Repeater {
                model: root.isBoard ? 0 : 3
                delegate: CachedImage {
                    required property int index
                    width: 320; height: 320
                    x: [240, 60, 420][index]
                    y: [70, 420, 420][index]
                    source: root.page.previewPicture
                    placeholder: root.page.loaderIcon
                    spinPlaceholder: true
                    onEnded: if (index === 0) root.page.PreviewLoadEnded()
                }
            }
        }
        TavuButton {
            objectName: "StorePreviewClose"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 60
            width: 420; height: 130
            tone: "green"
            enabled: root.page.previewCloseEnabled
            text: Lang.t("CLOSE", "Close")
            onClicked: root.page.ClosePreview()
        }
    }
}
