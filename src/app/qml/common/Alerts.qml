import QtQuick

// Draws the alerts the game shows (the C++ Alerts host's `shown` list),
// newest on top, over the whole stage.
Item {
    id: host
    // The Alerts service.
    required property QtObject alerts

    anchors.fill: parent
    z: 1000
    visible: repeater.count > 0

    readonly property var templates: ({
        "UI_No_Internet_Alert": "NoConnectionAlert.qml",
        "UI_No_Enough_Coins": "NotEnoughCoinsAlert.qml",
        "UI_No_Enough_Cash": "NotEnoughCashAlert.qml",
        "UI_Update_Alert": "UpdateAlert.qml"
    })

    Repeater {
        id: repeater
        model: host.alerts ? host.alerts.shown : []
        delegate: Loader {
            required property QtObject modelData
            anchors.fill: parent
            Component.onCompleted: setSource(host.templates[modelData.templateName], { controller: modelData })
        }
    }
}
