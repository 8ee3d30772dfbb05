#pragma once
// The tournament catalogue as the operators keep it under `tournaments`: one
// record per child, its stages and their matches. Field names are the keys.

#include "platform/prefs/Record.h"

#include <optional>
#include <string>
#include <vector>

namespace tavu::tournament {

struct InnerLevel {
    int match_id = 0;
    int order = 0;
    std::string title;
    int bead1 = -1;  // the player's bead; -1: his own chosen bead
    int bead2 = -1;  // the computer's bead; -1: drawn when it would equal the player's
    std::string mode;  // "easy", "medium" or "hard"; anything else plays as "medium"
};
TAVU_RECORD(InnerLevel, match_id, order, title, bead1, bead2, mode)

struct Level {
    int lvl_id = 0;
    int order = 0;
    std::string title;
    int mustWin = 0;  // wins of this stage needed for the next one
    std::string desc;
    std::vector<InnerLevel> innerLevel;
};
TAVU_RECORD(Level, lvl_id, order, title, mustWin, desc, innerLevel)

struct Tournament {
    int id = 0;
    std::string title;
    std::string desc;
    std::optional<std::string> url;  // none: the card keeps its template picture
    int entryFee = 0;
    int winPrize = 0;
    int order = 0;
    std::vector<Level> levels;
};
TAVU_RECORD(Tournament, id, title, desc, url, entryFee, winPrize, order, levels)

struct Tournaments {
    std::vector<Tournament> tournaments;
};
TAVU_RECORD(Tournaments, tournaments)

// One child's raw JSON as a record; none when the text is not a JSON object.
std::optional<Tournament> ParseTournament(const std::string& rawJson);

// The children's records as the list shows them: the read order reversed,
// then a stable sort by `order` (equal orders keep the reversed order).
// Children that are not records are left out.
std::vector<Tournament> SortTournaments(const std::vector<std::string>& childrenRawJson);

// The stages, or one stage's matches, by `order` (stable).
std::vector<Level> SortedLevels(const Tournament& tournament);
std::vector<InnerLevel> SortedMatches(const Level& level);

// The difficulty a match plays at.
std::string MatchDifficulty(const InnerLevel& match);

}  // namespace tavu::tournament
