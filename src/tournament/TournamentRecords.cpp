/*
 * Turns raw tournament JSON into records and puts tournaments, stages and matches into their
 * `order`; the sorts work on copies, so the caller's data keeps its own sequence.
 */
#include "tournament/TournamentRecords.h"

#include <algorithm>

namespace tavu::tournament {

std::optional<Tournament> ParseTournament(const std::string& rawJson) {
    const auto json = nlohmann::json::parse(rawJson, nullptr, /*allow_exceptions=*/false);
    // Covers malformed text as well as valid JSON of another kind, such as an array or null.
    if (!json.is_object())
        return std::nullopt;
    return json.get<Tournament>();
}

std::vector<Tournament> SortTournaments(const std::vector<std::string>& childrenRawJson) {
    std::vector<Tournament> list;
    // Read backwards and then sorted stably, so among equal orders the later child comes first:
    // A(1), B(1), C(0) gives C, B, A. Unparsable children are skipped.
    for (auto it = childrenRawJson.rbegin(); it != childrenRawJson.rend(); ++it)
        if (auto tournament = ParseTournament(*it))
            list.push_back(std::move(*tournament));
    std::stable_sort(list.begin(), list.end(),
                     [](const Tournament& a, const Tournament& b) { return a.order < b.order; });
    return list;
}

std::vector<Level> SortedLevels(const Tournament& tournament) {
    auto levels = tournament.levels;
    std::stable_sort(levels.begin(), levels.end(),
                     [](const Level& a, const Level& b) { return a.order < b.order; });
    return levels;
}

std::vector<InnerLevel> SortedMatches(const Level& level) {
    auto matches = level.innerLevel;
    std::stable_sort(matches.begin(), matches.end(),
                     [](const InnerLevel& a, const InnerLevel& b) { return a.order < b.order; });
    return matches;
}

std::string MatchDifficulty(const InnerLevel& match) {
    // The comparison is exact: "Hard" or an empty mode falls back to medium.
    if (match.mode == "easy" || match.mode == "medium" || match.mode == "hard")
        return match.mode;
    return "medium";
}

}  // namespace tavu::tournament
