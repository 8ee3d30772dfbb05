import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The dashboard's way into a match: "friend on this device" opens the
// two-person set-up panel, "computer" the difficulty chooser.
Column {
    id: modes
    required property QtObject entry
    spacing: 26

    TavuButton {
        objectName: "PlayWithFriendButton"
        width: 760; height: 150
        tone: "orange"
        text: Lang.t("PLAY_WITH_FRIEND", "Play with a friend")
        onClicked: modes.entry.PlayWithFriend()
    }
    TavuButton {
        objectName: "PlayWithComputerButton"
        width: 760; height: 150
        tone: "green"
        text: Lang.t("PLAY_WITH_COMPUTER", "Play with computer")
        onClicked: modes.entry.ShowDifficultyChooser()
    }
}
