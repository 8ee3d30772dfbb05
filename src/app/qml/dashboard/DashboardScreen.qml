import QtQuick
import Tavu
import Tavu.Services
import "../common"
import "../rewards"
import "../store"

// "DashboardScene": the header of balances, the four mode buttons, the
// watch-an-ad reward and the free-spin button on the home tab, the store,
// leaderboard and settings tabs, the login page until an account is logged
// in, the free-spin wheel and the daily reward, and the quit panel.
Item {
    id: screen
    property QtObject controller
    readonly property bool ready: controller !== null && controller.hasOwnProperty("selectedTab")

    Image {
        anchors.fill: parent
        source: "qrc:/UI/menu_bg.png"
        fillMode: Image.PreserveAspectCrop
    }

    Connections {
        target: App
        enabled: screen.ready
        function onBackRequested() { screen.controller.BackPressed() }
    }

    Loader {
        anchors.fill: parent
        active: screen.ready
        sourceComponent: Item {
            id: page
            readonly property QtObject dashboard: screen.controller

            HeaderBar {
                id: headerBar
                objectName: "HeaderPanel"
                header: page.dashboard.header
                visible: page.dashboard.HeaderPanel && !page.dashboard.loginPanel
                z: 20
            }

            // Home: the logo, the mode buttons and the watch-ad reward.
            Item {
                id: home
                objectName: "HomePanel"
                anchors.fill: parent
                visible: page.dashboard.selectedTab === 0

                Image {
                    id: logo
                    objectName: "Logo"
                    source: "qrc:/UI/logo.png"
                    width: 700; height: 350
                    fillMode: Image.PreserveAspectFit
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 230
                }

                FreeSpinButton {
                    id: freeSpin
                    visible: page.dashboard.dashboardMainPanel
                    x: 36; y: 226
                    button: page.dashboard.freeSpinBtn
                    onClicked: page.dashboard.FreeSpinBtnClick()
                }

                Column {
                    objectName: "dashboardMainPanel"
                    visible: page.dashboard.dashboardMainPanel
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: logo.bottom
                    anchors.topMargin: 30
                    spacing: 26

                    TavuButton {
                        objectName: "OnlineButton"
                        width: 760; height: 150
                        tone: "blue"
                        text: Lang.t("PLAY_ONLINE", "Play online")
                        onClicked: page.dashboard.OnlineBtnClick()
                    }
                    MatchModes {
                        entry: page.dashboard.matchEntry
                    }
                    TavuButton {
                        objectName: "TournamentButton"
                        width: 760; height: 150
                        tone: "orange"
                        text: Lang.t("TOURNAMENT", "Tournament")
                        onClicked: page.dashboard.TournamentBtnClick()
                    }
                    Item { width: 1; height: 10 }
                    Rectangle {
                        id: watchAd
                        objectName: "watchAdBtn"
                        anchors.horizontalCenter: parent.horizontalCenter
                        // Wide enough for the longest translation, never wider than the buttons.
                        width: Math.min(760, Math.max(520, adRow.implicitWidth + 80)); height: 120; radius: 60
                        color: "#23305E"
                        border.color: "#F5B83D"; border.width: 6
                        Row {
                            id: adRow
                            anchors.centerIn: parent
                            spacing: 16
                            Image { width: 80; height: 80; source: "qrc:/UI/coin.png"; anchors.verticalCenter: parent.verticalCenter }
                            TavuText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "+100  " + Lang.t("WATCH_AD", "Watch a video")
                                font.pixelSize: 42
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: { App.playClick(); page.dashboard.WatchAdBtnClick() }
                        }
                    }
                }
            }

            StorePanel {
                visible: page.dashboard.selectedTab === 1
                store: page.dashboard.store
                x: 30; y: 230
                width: parent.width - 60
                height: parent.height - y - 320
            }

            // The leaderboard: its screen comes with its own work.
            Repeater {
                model: [
                    { index: 2, name: "LeaderboardPanel", title: Lang.t("LEADERBOARD", "Leaderboard") }
                ]
                delegate: Panel {
                    required property var modelData
                    objectName: modelData.name
                    visible: page.dashboard.selectedTab === modelData.index
                    width: 900; height: 700
                    anchors.centerIn: parent
                    Column {
                        anchors.centerIn: parent
                        spacing: 30
                        TavuText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.title
                            color: "#23305E"
                            font.pixelSize: 84
                        }
                        TavuText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Lang.t("COMING_SOON", "Coming soon!")
                            color: "#6B3FA0"
                            font.pixelSize: 52
                        }
                    }
                }
            }

            // Settings: the language for now.
            Panel {
                objectName: "SettingsPanel"
                visible: page.dashboard.selectedTab === 3
                width: 860; height: 860
                anchors.centerIn: parent

                TavuText {
                    id: languageLabel
                    objectName: "LanguageText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 70
                    text: Lang.t("LANGUAGE", "Language") + ": " + Lang.availableLanguagesLocal[Math.max(0, Lang.availableLanguages.indexOf(Lang.currentLanguage))]
                    color: "#2B1D14"
                    font.pixelSize: 54
                }
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: languageLabel.bottom
                    anchors.topMargin: 30
                    spacing: 18
                    Repeater {
                        model: Lang.availableLanguages
                        delegate: TavuButton {
                            required property string modelData
                            required property int index
                            objectName: "Language_" + modelData
                            width: 600; height: 100
                            tone: Lang.currentLanguage === modelData ? "green" : "blue"
                            text: Lang.availableLanguagesLocal[index]
                            onClicked: Lang.selectLanguage(modelData)
                        }
                    }
                }
                TavuText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 50
                    text: "v" + App.version
                    color: "#4A5568"
                    font.pixelSize: 34
                }
            }

            TabBar {
                anchors.bottom: parent.bottom
                dashboard: page.dashboard
            }

            LoginPage {
                visible: page.dashboard.loginPanel && page.dashboard.selectedTab === 0
                login: page.dashboard.login
                anchors.bottomMargin: 280
            }

            DifficultyChooser { entry: page.dashboard.matchEntry }
            TwoPlayerSetupPanel { panel: page.dashboard.matchEntry.offlinePlayerName }
            SpinPanel { wheel: page.dashboard.spinWheel }
            DailyRewardPanel { id: dailyPanel; reward: page.dashboard.dailyReward }
            QuitPanel { dashboard: page.dashboard }
            CoinFlight {
                flights: page.dashboard.coinFlights
                origin: page.dashboard.coinFlightOrigin === "freeSpinBtn" ? freeSpin
                      : page.dashboard.coinFlightOrigin === "dailyRewardPanel" ? dailyPanel : watchAd
                target: headerBar.coinsPill
            }
            Toast { tools: page.dashboard.toast }
        }
    }
}
