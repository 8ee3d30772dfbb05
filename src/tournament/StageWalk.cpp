/*
 * Works out how far the player has come by going through the stages in order with one carried
 * state. A stage is settled only when none of its matches is unplayed; its wins then decide
 * whether the next stage is opened or the rest are disqualified. Results come through the
 * callback, so the walk itself touches no storage, and an exception from the callback passes to
 * the caller.
 */
#include "tournament/StageWalk.h"

namespace tavu::tournament {

namespace {

// The state carried from stage to stage.
enum Carried : int {
    kOpen = 0,          // the first stage
    kHasOpenMatch = 1,  // this stage still has matches to play
    kQualified = 100,   // the previous stage was passed
    kDisqualified = -1,
    kAfterCurrent = -2,  // a stage after the one being played
};

constexpr int kLostStatus = 1;
constexpr int kWonStatus = 2;

}  // namespace

const char* ColourName(StageColour colour) {
    switch (colour) {
        case StageColour::Blue:
            return "blue";
        case StageColour::Red:
            return "red";
        case StageColour::Green:
            return "green";
    }
    return "blue";
}

WalkResult WalkStages(const Tournament& tournament, const SavedResult& saved) {
    WalkResult result;
    const std::vector<Level> levels = SortedLevels(tournament);
    int s = kOpen;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& level = levels[i];
        const bool last = i + 1 == levels.size();
        StageState stage{.level = level};
        int wins = 0;
        for (const InnerLevel& match : SortedMatches(level)) {
            MatchRowState row{.match = match};
            // Once a stage is still open or was failed, later stages ask for no results, and their
            // rows stay without text, colour or interaction.
            if (s != kDisqualified && s != kAfterCurrent) {
                const std::optional<int> status = saved(level.lvl_id, match.match_id);
                if (!status) {
                    row.interactive = true;
                    row.text = StageTexts::PLAY;
                    row.colour = StageColour::Blue;
                    // The loop goes on after this, so every unplayed match of the stage becomes
                    // playable, not just the first.
                    s = kHasOpenMatch;
                } else if (*status == kLostStatus) {
                    row.text = StageTexts::FAILED;
                    row.colour = StageColour::Red;
                } else if (*status == kWonStatus) {
                    row.text = StageTexts::WON;
                    row.colour = StageColour::Green;
                    ++wins;
                }
            }
            stage.matches.push_back(std::move(row));
        }

        // An open match outweighs the wins: with mustWin 2 and won, won, unplayed, the stage keeps
        // its description and the next one stays shut until the third match is played.
        if (s == kHasOpenMatch || s == kAfterCurrent) {
            stage.header = level.desc;
            stage.colour = StageColour::Blue;
            s = kAfterCurrent;
        } else if (s == kDisqualified) {
            stage.header = StageTexts::DISQUALIFIED;
            stage.colour = StageColour::Red;
        } else if (wins >= level.mustWin) {
            stage.header = last ? StageTexts::WON_THE + level.title
                                : StageTexts::QUALIFIED_TO + levels[i + 1].title;
            stage.colour = StageColour::Green;
            // Only passing the last stage can make this true, because an open or failed stage
            // earlier keeps the walk out of this branch.
            result.prizeDue = last;
            s = kQualified;
        } else {
            stage.header = last ? StageTexts::LOST_THE + level.title
                                : StageTexts::NOT_QUALIFIED_TO + levels[i + 1].title;
            stage.colour = StageColour::Red;
            s = kDisqualified;
        }
        result.stages.push_back(std::move(stage));
    }
    return result;
}

}  // namespace tavu::tournament
