import QtQuick
import Tavu

// A white rounded text field in the game's font.
Rectangle {
    id: field
    // The text the C++ side holds; typing reports through `edited`.
    property string value
    onValueChanged: if (input.text !== value) input.text = value
    Component.onCompleted: input.text = value
    property alias input: input
    // The input's name, for the script driver.
    property alias inputName: input.objectName
    property int maximumLength: 16
    signal edited(string text)
    signal finished(string text)
    width: 720; height: 130; radius: 32
    color: "#FFFFFF"
    border.color: input.activeFocus ? "#F5B83D" : "#F6D9A8"; border.width: 6
    TextInput {
        id: input
        anchors.fill: parent
        anchors.margins: 24
        verticalAlignment: TextInput.AlignVCenter
        horizontalAlignment: TextInput.AlignHCenter
        font.family: App.fontFamily
        font.pixelSize: 58
        color: "#23305E"
        maximumLength: field.maximumLength
        clip: true
        selectByMouse: true
        // Typing replaces the text shown when the field is entered.
        onActiveFocusChanged: if (activeFocus) selectAll()
        onTextEdited: field.edited(text)
        onEditingFinished: field.finished(text)
    }
}
