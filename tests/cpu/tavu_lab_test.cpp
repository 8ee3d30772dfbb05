// Runs the built tavu-lab binary and checks what it prints and its status.

#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <ostream>
#include <string>

namespace {

// status is the exit code, or -1 when the command could not be started or did not exit normally.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `args` are fixed strings of the tests below, passed through the shell.
Outcome RunLab(const std::string& args) {
    // One file per test process: ctest runs the cases side by side.
    const std::string errPath = testing::TempDir() + "tavu_lab_stderr_" + std::to_string(getpid()) + ".txt";
    // popen pipes only standard output back, so standard error goes to a file that is read
    // afterwards.
    const std::string command = std::string(TAVU_LAB) + " " + args + " 2>" + errPath;
    Outcome outcome{-1, {}, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return outcome;
    }
    char buffer[512];
    std::size_t n;
    // Output is drained until fread returns 0, before pclose closes the pipe and waits for the
    // command to end.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.out.append(buffer, n);
    const int raw = pclose(pipe);
    // pclose returns a wait status, not the exit code, so it is decoded first.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Read after pclose, when the command has finished writing.
    outcome.err = ReadFile(errPath);
    std::remove(errPath.c_str());
    return outcome;
}

struct LabCase {
    const char* name;
    const char* args;
    const char* out;
};

void PrintTo(const LabCase& c, std::ostream* os) {
    *os << c.name;
}

class LabOutputTest : public testing::TestWithParam<LabCase> {};

TEST_P(LabOutputTest, PrintsTheAnswer) {
    const Outcome o = RunLab(GetParam().args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, GetParam().out);
    EXPECT_EQ(o.err, "");
}

// In LegalLeavesOutTheWayBack P1 stands on 4, 6 and 8 after 7 to 4, so 4 7 is missing although
// point 7 is empty. In CpuWinsWithoutSearch 1 4 completes 0, 4, 8. In CpuHardBlocksWithTheHint the
// hint is a row and a column: 0 2 is point 2, where the move 1 2 ends.
INSTANTIATE_TEST_SUITE_P(
    Lab, LabOutputTest,
    testing::Values(
        LabCase{"LegalFromTheStart", "legal --board 222...111 --side 1 --prev -1,-1",
                "6 3\n6 4\n7 3\n7 4\n7 5\n8 4\n8 5\n"},
        LabCase{"LegalLeavesOutTheWayBack", "legal --prev 7,4 --side 1 --board 222.1.1.1",
                "4 3\n4 5\n6 3\n6 7\n8 5\n8 7\n"},
        LabCase{"LegalNone", "legal --board 111222... --side 1 --prev -1,-1", ""},
        LabCase{"WonOnADiagonal", "won --board 221.1.12. --side 1 --prev1 -1,-1 --prev2 -1,-1", "true\n"},
        LabCase{"WonByHemming", "won --board 111222... --side 2 --prev1 -1,-1 --prev2 -1,-1", "true\n"},
        LabCase{"NotWon", "won --board 111222... --side 1 --prev1 -1,-1 --prev2 -1,-1", "false\n"},
        LabCase{"CpuWinsWithoutSearch",
                "cpu-move --board 22.1.1.12 --prev1 4,3 --prev2 2,1 --difficulty easy --seed 1",
                "1 4\nhint none\n"},
        LabCase{"CpuHardBlocksWithTheHint",
                "cpu-move --board .2.21211. --prev1 8,4 --prev2 2,5 --difficulty hard --seed 1",
                "1 2\nhint 0 2\n"},
        LabCase{"CpuHemmed",
                "cpu-move --board ...111222 --prev1 -1,-1 --prev2 -1,-1 --difficulty medium --seed 1",
                "none\nhint 0 0\n"}),
    [](const testing::TestParamInfo<LabCase>& info) { return std::string(info.param.name); });

TEST(LabTest, CpuMoveIsReproducibleFromItsSeed) {
    const std::string args = "cpu-move --board 2221...11 --prev1 6,3 --prev2 -1,-1 --difficulty easy";
    // The last seed is the largest 64-bit unsigned value, so the whole range must parse.
    for (const char* seed : {"0", "7", "18446744073709551615"}) {
        const Outcome first = RunLab(args + " --seed " + seed);
        const Outcome second = RunLab(args + " --seed " + seed);
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.out, second.out) << seed;
        // Only the hint's row is checked; the newline in front shows that it follows the move on a
        // line of its own.
        EXPECT_NE(first.out.find("\nhint 1 "), std::string::npos) << first.out;
    }
}

// The driven side draws from its own seed, so the match's draws are the
// game's with TAVU_MATCH_SEED: the game's scripted hard-match win replays
// this line.
TEST(LabTest, PlayPrintsTheMovesOfAReproducibleMatch) {
    const std::string args =
        "play --mode cpu --difficulty hard --p1 medium --seed 1 --player-seed 32 --moves yes";
    const Outcome first = RunLab(args);
    ASSERT_EQ(first.status, 0) << first.err;
    // The last move, 3-0, joins the beads on 4 and 8 and fills the diagonal 0, 4, 8.
    EXPECT_NE(first.out.find("game 1 won: P1:6-4 P2:1-3 P1:7-5 P2:3-6 P1:8-7 P2:2-1 P1:5-2 P2:1-5 P1:4-3 "
                             "P2:0-4 P1:7-8 P2:5-7 P1:2-1 P2:4-2 P1:1-4 P2:7-5 P1:3-0\n"),
              std::string::npos)
        << first.out;
    // A second run must repeat the whole output, not just the line of the won game.
    EXPECT_EQ(RunLab(args).out, first.out);
}

class LabMalformedTest : public testing::TestWithParam<const char*> {};

TEST_P(LabMalformedTest, OneLineErrorAndStatusTwo) {
    const Outcome o = RunLab(GetParam());
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    // Must come before the next check: for an empty string size() - 1 wraps to npos, which equals
    // a failed find, and the check would pass.
    ASSERT_FALSE(o.err.empty());
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_EQ(o.err.rfind("tavu-lab", 0), 0u) << o.err;
}

// Each string breaks the command line in some way: no command or an unknown one, an option
// missing, repeated, unknown or without its value, a board of eight marks such as 222..111, side
// 3, point 9, or a seed that is negative or has trailing text.
INSTANTIATE_TEST_SUITE_P(
    Lab, LabMalformedTest,
    testing::Values(
        "", "dance", "legal --side 1 --prev -1,-1", "legal --board 222..111 --side 1 --prev -1,-1",
        "legal --board 222...11x --side 1 --prev -1,-1", "legal --board 222...111 --side 3 --prev -1,-1",
        "legal --board 222...111 --side 1 --prev 7", "legal --board 222...111 --side 1 --prev a,b",
        "legal --board 222...111 --side 1 --prev 9,4", "legal --board 222...111 --side 1 --prev 7,4,1",
        "legal --board 222...111 --side 1 --prev -1,-1 --colour red",
        "legal --board 222...111 --side 1 --side 2 --prev -1,-1", "legal --board 222...111 --side 1 --prev",
        "legal --board 222...111 stray --side 1 --prev -1,-1", "won --board 222...111 --side 1 --prev1 -1,-1",
        "cpu-move --board 222...111 --prev1 -1,-1 --prev2 -1,-1 --difficulty extreme",
        "cpu-move --board 222...111 --prev1 -1,-1 --prev2 -1,-1 --difficulty hard --seed -1",
        "cpu-move --board 222...111 --prev1 -1,-1 --prev2 -1,-1 --difficulty hard --seed 1x",
        "play --mode cpu --moves maybe", "play --mode cpu --player-seed x", "play --mode cpu --p1 genius",
        "solve", "solve --stats --stats", "solve --all", "best --board 222...111 --side 1 --prev1 -1,-1",
        "best --board 222...111 --side 0 --prev1 -1,-1 --prev2 -1,-1"));

// The solved game: its figures and the valued moves of a position, as JSON.
TEST(LabTest, SolveStatsPrintsTheTablesFigures) {
    const Outcome o = RunLab("solve --stats");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("{\"reachable\": {\"positions\": ", 0), 0u) << o.out;
    // For seconds and memoryBytes only the keys are looked for, as a run's time is not fixed,
    // while the two starts are compared in full. A draw has null for its length, unlike a loss in
    // 0.
    for (const char* part : {"\"all\": {\"positions\": ", "\"starts\": {\"p1\": {\"value\": \"draw\", \"in\": null}, "
                                                           "\"p2\": {\"value\": \"draw\", \"in\": null}}",
                             "\"seconds\": ", "\"memoryBytes\": "})
        EXPECT_NE(o.out.find(part), std::string::npos) << part << " in " << o.out;
}

TEST(LabTest, BestValuesEveryMoveBestFirst) {
    // Lesson four's board: 8 -> 4 completes 6, 4, 2; 2 -> 1 is the way back.
    const Outcome o = RunLab("best --board 2.1..2121 --side 1 --prev1 1,2 --prev2 4,5");
    ASSERT_EQ(o.status, 0) << o.err;
    // The winning move must be first in the list, so the check covers the output from its first
    // character.
    EXPECT_EQ(o.out.rfind("{\"value\": \"win\", \"in\": 1, \"moves\": [{\"from\": 8, \"to\": 4, \"value\": \"win\", \"in\": 1}", 0), 0u)
        << o.out;
    EXPECT_EQ(o.out.find("\"from\": 2, \"to\": 1"), std::string::npos) << o.out;
    // P2 hemmed in on its home row: lost, no moves.
    EXPECT_EQ(RunLab("best --board 222111... --side 2 --prev1 -1,-1 --prev2 -1,-1").out,
              "{\"value\": \"loss\", \"in\": 0, \"moves\": []}\n");
    // Two P2 beads make a readable board that the table does not hold: status 1 with an error on
    // standard output, where malformed arguments give status 2 and write to standard error.
    const Outcome outside = RunLab("best --board 22....111 --side 1 --prev1 -1,-1 --prev2 -1,-1");
    EXPECT_EQ(outside.status, 1);
    EXPECT_NE(outside.out.find("\"error\""), std::string::npos) << outside.out;
}

// The perfect strength never loses a whole match on the controller.
TEST(LabTest, PerfectNeverLosesAgainstTheComputer) {
    for (const char* difficulty : {"easy", "medium", "hard"}) {
        const Outcome o = RunLab(std::string("play --mode cpu --p1 perfect --games 6 --think 0.1 --difficulty ") +
                                 difficulty);
        ASSERT_EQ(o.status, 0) << o.err;
        // Both counts have to be 0, so a forfeited game fails the test just as a lost one does.
        EXPECT_NE(o.out.find("\nlosses 0\nforfeits 0\n"), std::string::npos) << difficulty << ": " << o.out;
    }
}

}  // namespace
