// Built-in pictures, sounds and fonts of the game, as linked in by the
// `tavu_assets` library. Paths are resource paths: open them with QFile or
// QImage as written (":/Beads/bead1.png"), or from QML as "qrc" URLs
// (qrcUrl(kClickSound)).
//
// Every picture and sound here is drawn or synthesised by tools/assetgen.
#pragma once

#include <array>
#include <string_view>

namespace tavu::assets {

// ---- Catalogue pictures (128 x 128 beads, 1024 x 1024 boards, 256 x 256 faces)
inline constexpr int kBeadCount = 28;  // ":/Beads/bead1.png" .. bead28
inline constexpr int kBoardCount = 2;  // ":/Boards/board1.png", board2
inline constexpr int kFaceCount = 13;  // ":/Faces/f1.png" .. f13
inline constexpr int kBeadSize = 128;
inline constexpr int kBoardSize = 1024;
inline constexpr int kFaceSize = 256;
inline constexpr std::string_view kBeadPattern = ":/Beads/bead%1.png";     // %1 = 1 .. 28
inline constexpr std::string_view kBoardPattern = ":/Boards/board%1.png";  // %1 = 1 .. 2
inline constexpr std::string_view kFacePattern = ":/Faces/f%1.png";        // %1 = 1 .. 13
inline constexpr std::string_view kComputerFace = ":/Faces/computer.png";
inline constexpr std::string_view kCityGoa = ":/Citys/goa.png";  // 640 x 400

// Where the nine points sit on both board pictures, as fractions of the
// picture's width (x) and height (y); index = point number, rows 0 1 2 / 3 4 5
// / 6 7 8 from the top. A bead is centred on its point; kBeadOnBoard is the
// bead diameter that fits a socket, as a fraction of the board's width.
struct PointFraction {
    double x;
    double y;
};
inline constexpr double kBoardMargin = 0.16;
inline constexpr std::array<PointFraction, 9> kBoardPoints{{
    {0.16, 0.16},
    {0.50, 0.16},
    {0.84, 0.16},
    {0.16, 0.50},
    {0.50, 0.50},
    {0.84, 0.50},
    {0.16, 0.84},
    {0.50, 0.84},
    {0.84, 0.84},
}};
inline constexpr double kSocketDiameter = 0.135;
inline constexpr double kBeadOnBoard = 0.13;

// ---- Interface pictures
inline constexpr std::string_view kCoin = ":/UI/coin.png";               // 128 x 128
inline constexpr std::string_view kCash = ":/UI/cash.png";               // 128 x 128, a green gem
inline constexpr std::string_view kStarFilled = ":/UI/star_filled.png";  // 128 x 128
inline constexpr std::string_view kStarEmpty = ":/UI/star_empty.png";    // 128 x 128
inline constexpr std::string_view kSkipOn = ":/UI/skip_on.png";          // 96 x 96, skip still available
inline constexpr std::string_view kSkipOff = ":/UI/skip_off.png";        // 96 x 96, skip used (red)
inline constexpr std::string_view kTossHeads = ":/UI/toss_heads.png";    // 256 x 256, gold sun face
inline constexpr std::string_view kTossTails = ":/UI/toss_tails.png";    // 256 x 256, silver moon face
// Spin wheel, 1024 x 1024: 8 sectors of 45 degrees; sector i is centred
// i * 45 degrees clockwise from the top (12 o'clock). Labels are left to
// the screen: the free space of a sector lies between kWheelLabelInner and
// kWheelLabelOuter of the wheel's radius.
inline constexpr std::string_view kWheel = ":/UI/wheel.png";
inline constexpr int kWheelSectors = 8;
inline constexpr double kWheelLabelInner = 0.34;
inline constexpr double kWheelLabelOuter = 0.80;
inline constexpr std::string_view kWheelPointer =
    ":/UI/wheel_pointer.png";                                              // 160 x 200, tip at bottom centre
inline constexpr std::string_view kLogo = ":/UI/logo.png";                 // 1024 x 512
inline constexpr std::string_view kAppIcon = ":/UI/app_icon.png";          // 512 x 512
inline constexpr std::string_view kMenuBackground = ":/UI/menu_bg.png";    // 1080 x 1920
inline constexpr std::string_view kMatchBackground = ":/UI/match_bg.png";  // 1080 x 1920
// Nine-slice pictures for BorderImage: 256 x 112 buttons with 48 px borders,
// a 256 x 256 panel with 64 px borders.
inline constexpr std::string_view kButtonGreen = ":/UI/button_green.png";
inline constexpr std::string_view kButtonOrange = ":/UI/button_orange.png";
inline constexpr std::string_view kButtonBlue = ":/UI/button_blue.png";
inline constexpr std::string_view kButtonGrey = ":/UI/button_grey.png";
inline constexpr std::string_view kPanel = ":/UI/panel.png";
inline constexpr int kButtonBorder = 48;
inline constexpr int kPanelBorder = 64;
// The dashboard's bottom tabs: tiles of kTabTileSize square (plum; gold with
// a cream rim when selected) whose lower kTabTileLip fraction is the tile's
// edge, not its face; and icons of kTabIconSize square, cream glyphs outlined
// in navy on a transparent ground.
inline constexpr std::string_view kTabTile = ":/UI/tab_tile.png";
inline constexpr std::string_view kTabTileSelected = ":/UI/tab_tile_selected.png";
inline constexpr int kTabTileSize = 256;
inline constexpr double kTabTileLip = 0.04;
inline constexpr std::string_view kTabHome = ":/UI/tab_home.png";
inline constexpr std::string_view kTabStore = ":/UI/tab_store.png";
inline constexpr std::string_view kTabLeaderboard = ":/UI/tab_leaderboard.png";
inline constexpr std::string_view kTabSettings = ":/UI/tab_settings.png";
inline constexpr int kTabIconSize = 192;
// The pictures in the alerts' round badges, kAlertBadgeIconSize square, drawn
// like the tab icons: a wifi fan struck through in berry; an arrow rising
// out of a tray.
inline constexpr std::string_view kAlertNoConnection = ":/UI/alert_no_connection.png";
inline constexpr std::string_view kAlertUpdate = ":/UI/alert_update.png";
inline constexpr int kAlertBadgeIconSize = 192;
// The store's and the rewards' marks, 192 x 192: the placeholder of a picture
// still loading (a ring of dots, turned by the screen), the selected item's
// mark, the watch-an-ad mark and the daily reward's gift.
inline constexpr std::string_view kLoader = ":/UI/loader.png";
inline constexpr std::string_view kSelectedMark = ":/UI/selected_mark.png";
inline constexpr std::string_view kAdMark = ":/UI/ad_mark.png";
inline constexpr std::string_view kGift = ":/UI/gift.png";

// ---- Sounds: 16-bit PCM mono WAV
inline constexpr std::string_view kMenuMusic = ":/Sounds/menu_music.wav";    // seamless loop
inline constexpr std::string_view kMatchMusic = ":/Sounds/match_music.wav";  // seamless loop
inline constexpr std::string_view kClickSound = ":/Sounds/click.wav";
inline constexpr std::string_view kClapSound = ":/Sounds/clap.wav";
inline constexpr std::string_view kLoseSound = ":/Sounds/lose.wav";
inline constexpr std::string_view kTossSound = ":/Sounds/toss.wav";
inline constexpr std::string_view kSpinWheelSound = ":/Sounds/spin_wheel.wav";  // 9 s of slowing ticks
inline constexpr std::string_view kRewardSound = ":/Sounds/reward.wav";
inline constexpr std::string_view kAlertSound = ":/Sounds/alert.wav";

// ---- Fonts (Quicksand, from the system's font package)
inline constexpr std::string_view kFontLight = ":/Fonts/Quicksand-Light.ttf";
inline constexpr std::string_view kFontRegular = ":/Fonts/Quicksand-Regular.ttf";
inline constexpr std::string_view kFontMedium = ":/Fonts/Quicksand-Medium.ttf";
inline constexpr std::string_view kFontBold = ":/Fonts/Quicksand-Bold.ttf";

inline constexpr std::array<std::string_view, 9> kSounds{kMenuMusic,      kMatchMusic,  kClickSound,
                                                         kClapSound,      kLoseSound,   kTossSound,
                                                         kSpinWheelSound, kRewardSound, kAlertSound};
inline constexpr std::array<std::string_view, 4> kFonts{kFontLight, kFontRegular, kFontMedium, kFontBold};

// ---- Palette shared by the pictures; screens use it to match them.
namespace palette {
inline constexpr std::string_view cream = "#FFF4E0";     // panels, light text
inline constexpr std::string_view sand = "#F6D9A8";      // panel borders, wood highlights
inline constexpr std::string_view honey = "#F5B83D";     // coins, stars, accents
inline constexpr std::string_view gold = "#D98E04";      // coin rims, outlines on gold
inline constexpr std::string_view coral = "#FF7A59";     // primary action (orange button)
inline constexpr std::string_view berry = "#E84A6F";     // warnings, used skips
inline constexpr std::string_view plum = "#6B3FA0";      // menu background, headers
inline constexpr std::string_view teal = "#2BB3A3";      // match background, cash
inline constexpr std::string_view sky = "#4FC3F7";       // secondary action (blue button)
inline constexpr std::string_view navy = "#23305E";      // dark text, outlines
inline constexpr std::string_view leaf = "#7CC24E";      // confirm (green button)
inline constexpr std::string_view wood = "#B9773E";      // board one
inline constexpr std::string_view darkWood = "#7A4A22";  // board one grooves
inline constexpr std::string_view slate = "#4A5568";     // board two, disabled
inline constexpr std::string_view ink = "#2B1D14";       // text on light panels
}  // namespace palette

}  // namespace tavu::assets
