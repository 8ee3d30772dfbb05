#pragma once
// The qualification walk: from the stored results, which match of each stage
// is open, won or failed, and how each stage's header reads. The stages
// screen draws it and the prize check reads its last stage.

#include "tournament/TournamentRecords.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavu::tournament {

enum class StageColour { Blue, Red, Green };
const char* ColourName(StageColour colour);

struct MatchRowState {
    InnerLevel match;
    // "Play", "Won", "Failed"; none where the walk reads nothing (or a stored
    // status it does not know).
    std::optional<std::string> text;
    std::optional<StageColour> colour;
    bool interactive = false;
};

struct StageState {
    Level level;
    std::string header;
    StageColour colour = StageColour::Blue;
    std::vector<MatchRowState> matches;  // by `order`
};

struct WalkResult {
    std::vector<StageState> stages;  // by `order`
    // The last stage shows "You won the " + its title.
    bool prizeDue = false;
};

// The saved status of a match ("1" lost, "2" won, as an integer), or none
// when it has no saved result.
using SavedResult = std::function<std::optional<int>(int lvl_id, int match_id)>;

WalkResult WalkStages(const Tournament& tournament, const SavedResult& saved);

namespace StageTexts {
inline constexpr const char* PLAY = "Play";
inline constexpr const char* WON = "Won";
inline constexpr const char* FAILED = "Failed";
inline constexpr const char* DISQUALIFIED = "Disqualified";
inline constexpr const char* QUALIFIED_TO = "You qualified to ";
inline constexpr const char* NOT_QUALIFIED_TO = "You are not qualified to ";
inline constexpr const char* WON_THE = "You won the ";
inline constexpr const char* LOST_THE = "You lost the ";
}  // namespace StageTexts

}  // namespace tavu::tournament
