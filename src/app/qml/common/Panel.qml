import QtQuick

// The cream panel behind dialogs and cards.
BorderImage {
    source: "qrc:/UI/panel.png"
    border { left: 64; right: 64; top: 64; bottom: 64 }
}
