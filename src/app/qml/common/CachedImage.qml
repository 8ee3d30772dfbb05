import QtQuick

// A picture from the web through the picture cache: shows `placeholder` until
// the picture is ready (and keeps it when the download fails). `address` is
// the picture's address; `folder` an optional cache sub-folder
// ("thumbnails/"). Built-in pictures can be given as `source` instead.
Item {
    id: root
    property string address
    property string folder
    property url source: address ? "image://tavucache/" + folder + encodeURIComponent(address) : ""
    property url placeholder
    // The placeholder turns while the picture loads (a loading mark).
    property bool spinPlaceholder: false
    property int fillMode: Image.PreserveAspectFit
    readonly property bool ready: picture.status === Image.Ready
    readonly property alias status: picture.status
    // The picture is shown.
    signal shown()
    // The request ended, shown or failed.
    signal ended(bool ok)

    Image {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        source: root.source
        asynchronous: true
        fillMode: root.fillMode
        onStatusChanged: {
            if (status === Image.Ready) {
                root.shown()
                root.ended(true)
            } else if (status === Image.Error) {
                root.ended(false)
            }
        }
    }

    Image {
        objectName: "placeholder"
        anchors.fill: parent
        source: root.placeholder
        fillMode: Image.PreserveAspectFit
        visible: !root.ready
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 1400
            loops: Animation.Infinite
            running: root.spinPlaceholder && !root.ready
        }
    }
}
