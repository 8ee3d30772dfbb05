// tavu-lab stages: the walk over a catalogue file and a progress file written
// in the game's own format.
#include "tournament/DataBank.h"
#include "support/TestPaths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace {

// Runs tavu-lab through the shell and returns its stdout; stderr is thrown away. `args` is pasted
// in unquoted, so paths in it must not contain spaces. `status` gets the exit code, or -1 when the
// pipe could not be opened or the program did not exit normally.
std::string runLab(const std::string& args, int* status) {
    FILE* pipe = popen((std::string(TAVU_LAB) + " " + args + " 2>/dev/null").c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    // pclose waits for the program and returns a wait status, not the exit code, hence the macros
    // below.
    const int raw = pipe ? pclose(pipe) : -1;
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(LabStages, PrintsTheWalkOfTheStoredResults) {
    QTemporaryDir dir;
    const std::string catalogue = dir.filePath("tournaments.json").toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool reads it. Stages and matches are listed out of order on purpose.
    std::ofstream(catalogue) << R"({"t9": {"id": 9, "title": "Cup", "order": 1, "levels": [
        {"lvl_id": 2, "order": 2, "title": "Final", "mustWin": 1, "desc": "final",
         "innerLevel": [{"match_id": 1, "order": 1, "title": "F1", "bead1": -1, "bead2": -1, "mode": "hard"}]},
        {"lvl_id": 1, "order": 1, "title": "Heat", "mustWin": 1, "desc": "heat",
         "innerLevel": [{"match_id": 2, "order": 2, "title": "H2", "bead1": -1, "bead2": -1, "mode": "easy"},
                        {"match_id": 1, "order": 1, "title": "H1", "bead1": -1, "bead2": -1, "mode": "easy"}]}]}})";
    const std::string progress = dir.filePath("progress.sqlite").toStdString();
    tavu::DataBank::SqliteHelper::UseFile(progress);
    {
        // The block ends this object's life before the tool opens the same file.
        tavu::DataBank::TournamentLevelsDB levels;
        // Tournament, stage, match, then status, where 1 is lost and 2 is won: match 2 of stage 1
        // was lost.
        levels.addData({9, 1, 2, 1, "1"});
        levels.addData({9, 1, 1, 2, "2"});
        levels.addData({9, 2, 1, 2, "3"});
    }
    int status = 0;
    const std::string out =
        runLab("stages --catalogue " + catalogue + " --progress " + progress + " --tournament 9", &status);
    ASSERT_EQ(status, 0) << out;
    // Stage 1 needs one win and has one of two, so it qualifies; the Final has its one win, so the
    // prize is due.
    const auto expected = nlohmann::json::parse(R"({"stages": [
        {"lvl_id": 1, "header": "You qualified to Final", "colour": "green", "matches": [
            {"match_id": 1, "text": "Won", "colour": "green", "interactive": false},
            {"match_id": 2, "text": "Failed", "colour": "red", "interactive": false}]},
        {"lvl_id": 2, "header": "You won the Final", "colour": "green", "matches": [
            {"match_id": 1, "text": "Won", "colour": "green", "interactive": false}]}],
        "prizeDue": true})");
    // Parsing with exceptions off turns broken output into a discarded value, so the test fails
    // with the text shown instead of throwing.
    EXPECT_EQ(nlohmann::json::parse(out, nullptr, false), expected) << out;

    // Bad input: a clear refusal.
    for (const std::string& bad : {"--tournament 4", "--tournament x"}) {
        // Tournament 4 is not in the catalogue, and x is not a number.
        runLab("stages --catalogue " + catalogue + " --progress " + progress + " " + bad, &status);
        EXPECT_EQ(status, 2) << bad;
    }
    // Here the arguments are sound but the progress file does not exist.
    runLab("stages --catalogue " + catalogue + " --progress " + dir.filePath("none").toStdString() +
               " --tournament 9",
           &status);
    EXPECT_EQ(status, 2);
}

}  // namespace
