/*
 * Holds compile-time names and codes shared across the game, grouped in two structs used only for
 * their static members. The texts are plain char pointers, so == between two of them compares
 * addresses; turn one into a QString or string_view to compare content.
 */
#pragma once

namespace tavu {

// The names of the game's screens.
struct SCENE_CONSTANTS {
    static constexpr const char* SPLASH_SCENE = "SplashScene";
    static constexpr const char* DASHBOARD_SCENE = "DashboardScene";
    static constexpr const char* TUTORIAL1_SCENE = "TutorialScene1";
    static constexpr const char* TUTORIAL2_SCENE = "TutorialScene2";
    static constexpr const char* TUTORIAL3_SCENE = "TutorialScene3";
    static constexpr const char* TUTORIAL4_SCENE = "TutorialScene4";
    static constexpr const char* ONLINE_SCENE = "OnlineScene";
    static constexpr const char* OFFLINE_SCENE = "OfflineScene";
    static constexpr const char* COMPUTER_SCENE = "ComputerScene";
    // The value does not mirror the constant's name, so refer to the screen by the constant.
    static constexpr const char* TOURNAMENT_SCENE = "TComputerScene";
    static constexpr const char* ONLINE_CPU_SCENE = "OnlineCPUScene";
};

// Shared constants: match modes, difficulties, login types, database keys and
// in-match message codes.
struct CONSTANTS {
    static constexpr const char* GM_2PLAYER = "2player";
    static constexpr const char* GM_ONLINE = "online";
    // A mode of its own, equal to neither "online" nor "cpu"; code that handles those two does not
    // cover it.
    static constexpr const char* GM_ONLINE_CPU = "onlinecpu";
    static constexpr const char* GM_CPU = "cpu";
    static constexpr const char* GM_T_CPU = "tournamentcpu";
    static constexpr const char* GM_EASY = "easy";
    static constexpr const char* GM_MEDIUM = "medium";
    static constexpr const char* GM_HARD = "hard";
    static constexpr const char* GM_TIMER = "timer";
    // Zero is a real login type here, so an unset number read as 0 passes for this one.
    static constexpr int L_FACEBOOK = 0;
    static constexpr int L_GUEST = 1;
    // The trailing slash is part of the value; the store page passes it along with an item's
    // thumbnail name.
    static constexpr const char* PATH_THUMBNAILS = "thumbnails/";
    static constexpr const char* GAME_SHARE_MSG =
        "Tavu is a fun to play game. Place the beads in the right position.";
    static constexpr const char* KEY_WAITING_ROOM = "waiting_room";
    static constexpr const char* KEY_GAME_MESSAGES = "game_messages";
    static constexpr const char* KEY_GAMING_ROOM = "gaming_room";
    static constexpr const char* KEY_QUIZ_NAMES = "quiz/suggested_names";
    // Turn, move and timer run from 1 to 3 while ACK and error sit at 400 and 401, so match exact
    // values, not a range.
    static constexpr int SERVER_CODE_TURN_MSG = 1;
    static constexpr int SERVER_CODE_MOVE_MSG = 2;
    static constexpr int SERVER_CODE_TIMER = 3;
    static constexpr int SERVER_CODE_ERROR = 401;
    static constexpr int SERVER_CODE_ACK = 400;
};

}  // namespace tavu
