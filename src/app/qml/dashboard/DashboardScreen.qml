import QtQuick
import Tavu
import Tavu.Services
import "../common"
import "../leaderboard"
import "../settings"
import "../tournament"
import "../online"

// "DashboardScene": the header of balances, the four mode buttons and the
// watch-an-ad reward on the home tab, the store, leaderboard and settings
// tabs, the login page until an account is logged in, and the quit panel.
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
                    ShareCounter {
                        anchors.horizontalCenter: parent.horizontalCenter
                        counter: page.dashboard.whatsAppShare
                    }
                }
            }

            // The store: its screen comes with its own work.
            Panel {
                objectName: "StorePanel"
                visible: page.dashboard.selectedTab === 1
                width: 900; height: 700
                anchors.centerIn: parent
                Column {
                    anchors.centerIn: parent
                    spacing: 30
                    TavuText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Lang.t("STORE", "Store")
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

            LeaderboardPanel {
                visible: page.dashboard.selectedTab === 2
                leaderboard: page.dashboard.leaderboard
            }

            SettingsPanel {
                visible: page.dashboard.selectedTab === 3
                settings: page.dashboard.settings
                onRecentMatchesRequested: page.dashboard.RecentMatchesBtnClick()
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

            TournamentPanel {
                list: page.dashboard.tournaments
                visible: list.shown && page.dashboard.selectedTab === 0 && !page.dashboard.loginPanel
            }
            DifficultyChooser { entry: page.dashboard.matchEntry }
            TwoPlayerSetupPanel { panel: page.dashboard.matchEntry.offlinePlayerName }
            CitySelectionPanel {
                visible: page.dashboard.matchMaking.citySelectionPage
                carousel: page.dashboard.citySelection
                dashboard: page.dashboard
                z: 35
            }
            MatchMakingPanel {
                visible: page.dashboard.matchMaking.matchingPage
                matching: page.dashboard.matchMaking
                z: 35
            }
            QuitPanel { dashboard: page.dashboard }
            Toast { tools: page.dashboard.toast }
        }
    }
}
