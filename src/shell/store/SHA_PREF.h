#pragma once

#include <string_view>

namespace tavu {

// Key names of the preference store. Every reader and writer names its entry
// through this table; the strings are what is stored on disk.
struct SHA_PREF {
    SHA_PREF() = delete;

    static constexpr std::string_view USER_LANGUAGE = "userLanguage";    // string: language name
    static constexpr std::string_view SETTINGS_MODEL = "settingsModel";  // JSON of Settings
    static constexpr std::string_view USER_MODEL = "userModel";          // JSON of User
    static constexpr std::string_view IS_USER_LOGGED_IN = "isLoggedIn";  // boolean
    static constexpr std::string_view USER_LOGIN_TYPE = "loginType";     // int: L_FACEBOOK 0, L_GUEST 1
    static constexpr std::string_view WHATSAPP_SHARE_COUNT = "whatsappShareCount";  // int
    static constexpr std::string_view LAST_AD_SHOWN_LOG = "lastAdShownLog";  // long: seconds, device clock
    static constexpr std::string_view DAILY_REWARD_LOG = "dailyRewardLog";   // long: ms, trusted time
    static constexpr std::string_view FREE_SPIN_LOG = "freeSpinLog";         // long: ms, trusted time
    static constexpr std::string_view FREE_SPIN_LIMIT = "freeSpinLimit";     // int: spins this period
    static constexpr std::string_view IS_SOUND_OFF = "isSoundOff";           // boolean
    static constexpr std::string_view IS_SFX_OFF = "isSfxOff";               // boolean
    static constexpr std::string_view FCM_TOKEN = "fcmToken";                // string: push token
    static constexpr std::string_view PENDING_NOTICE = "pendingNotice";      // JSON: the notice to show, and when
    static constexpr std::string_view SHOWN_NOTICE_IDS = "shownNoticeIds";   // JSON list: ids of notices on the desktop
    static constexpr std::string_view BOARD = "board";                       // JSON of MyStoreItem (boards)
    static constexpr std::string_view BEAD = "bead";                         // JSON of MyStoreItem (beads)
    static constexpr std::string_view BOARD_VERSION = "boardVersion";        // int
    static constexpr std::string_view BEAD_VERSION = "beadVersion";          // int
    static constexpr std::string_view QUIZ_GAME_NAME = "quizGameName";       // string
    static constexpr std::string_view BOARD_ID = "boardID";                  // int: selected board
    static constexpr std::string_view BEAD_ID = "beadID";                    // int: selected bead
    static constexpr std::string_view PLAYER_1_NAME = "player1Name";         // string
    static constexpr std::string_view PLAYER_2_NAME = "player2Name";         // string

    // Declared for completeness; nothing reads or writes them.
    static constexpr std::string_view IS_TUTORIAL_SHOWN = "isTutorialShown";
    static constexpr std::string_view IS_DAILY_REWARD_RECEIVED = "isDailyRewardReceived";
    static constexpr std::string_view COINS = "coins";
};

}  // namespace tavu
