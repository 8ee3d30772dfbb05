import QtQuick
import Tavu
import Tavu.Services
import "../common"
import "../leaderboard"
import "../settings"
import "../tournament"
import "../online"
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
                    ShareCounter {
                        anchors.horizontalCenter: parent.horizontalCenter
                        counter: page.dashboard.whatsAppShare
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
