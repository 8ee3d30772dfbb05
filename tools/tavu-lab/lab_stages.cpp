/*
 * Prints the stages of one tournament as a line of JSON, drawn from two files: a JSON catalogue
 * that describes the tournaments and an SQLite file with the saved match statuses. RunStages picks
 * the tournament by id and hands it to WalkStages, which asks for saved statuses through a
 * callback; the rest turns the walk's result into JSON. The database helper must be pointed at the
 * progress file before the walk, since the callback opens its store without naming a file.
 */
#include "tools/tavu-lab/lab_stages.h"

#include "tools/tavu-lab/lab_options.h"
#include "tournament/DataBank.h"
#include "tournament/StageWalk.h"
#include "tournament/TournamentRecords.h"

#include <nlohmann/json.hpp>
#include <SQLiteCpp/Exception.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavu::lab {

namespace {

using tournament::Tournament;

std::vector<Tournament> readCatalogue(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw UsageError("cannot read the catalogue '" + path + "'");
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, malformed text gives a discarded value, which is neither object nor
    // array. The one check below therefore covers both broken JSON and a top level such as `5`.
    const auto json = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (!json.is_object() && !json.is_array())
        throw UsageError("the catalogue '" + path + "' is not a JSON object or list");
    std::vector<std::string> children;
    // Iterating over an object yields its values without the keys, so an object and a list of the
    // same records give the same children. They go back to text because SortTournaments takes
    // strings.
    for (const auto& child : json)
        children.push_back(child.dump());
    return tournament::SortTournaments(children);
}

nlohmann::json optionalText(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

int RunStages(Args args, std::ostream& out) {
    const Options options(args, {"catalogue", "progress", "tournament"});
    const std::vector<Tournament> catalogue = readCatalogue(std::string(options.Required("catalogue")));
    const std::string progress(options.Required("progress"));
    // Refuses a mistyped path before the database code gets to see it.
    if (!std::filesystem::is_regular_file(progress))
        throw UsageError("no progress file '" + progress + "'");
    const std::string idText(options.Required("tournament"));
    int id = 0;
    try {
        std::size_t used = 0;
        id = std::stoi(idText, &used);
        // Caught just below, so "7x" (1 of 2 characters used), "x" and a number too large for int
        // share one message.
        if (used != idText.size())
            throw std::invalid_argument(idText);
    } catch (const std::exception&) {
        throw UsageError("--tournament needs a whole number, not '" + idText + "'");
    }
    const Tournament* chosen = nullptr;
    // The first of several records with the same id wins. The pointer leads into `catalogue`,
    // which must stay unchanged while `chosen` is in use.
    for (const Tournament& t : catalogue)
        if (t.id == id && !chosen)
            chosen = &t;
    if (!chosen)
        throw UsageError("no tournament " + idText + " in the catalogue");

    DataBank::SqliteHelper::UseFile(progress);
    tournament::WalkResult walk;
    try {
        // Opens a store for each status asked for and closes it before returning, so none stays
        // open between calls.
        walk = tournament::WalkStages(*chosen, [id](int lvl_id, int match_id) {
            DataBank::TournamentLevelsDB store;
            auto status = store.SavedStatus(id, lvl_id, match_id);
            store.close();
            return status;
        });
    } catch (const SQLite::Exception& error) {
        // A file that exists but is no usable database shows up only when SQLite works with it, so
        // it is reported from here as a usage error.
        throw UsageError("cannot read the progress file '" + progress + "': " + error.what());
    }

    // ordered_json keeps members in the order they are added; plain json would sort them by name.
    nlohmann::ordered_json stages = nlohmann::ordered_json::array();
    for (const auto& stage : walk.stages) {
        nlohmann::ordered_json matches = nlohmann::ordered_json::array();
        for (const auto& row : stage.matches) {
            // A braced list of pairs that each start with a string becomes a JSON object. Both
            // branches of `colour` are wrapped in json because the conditional needs one common
            // type.
            matches.push_back({{"match_id", row.match.match_id},
                               {"text", optionalText(row.text)},
                               {"colour", row.colour ? nlohmann::json(tournament::ColourName(*row.colour))
                                                     : nlohmann::json(nullptr)},
                               {"interactive", row.interactive}});
        }
        stages.push_back({{"lvl_id", stage.level.lvl_id},
                          {"header", stage.header},
                          {"colour", tournament::ColourName(stage.colour)},
                          {"matches", matches}});
    }
    out << nlohmann::ordered_json{{"stages", stages}, {"prizeDue", walk.prizeDue}}.dump() << '\n';
    return 0;
}

}  // namespace tavu::lab
