/*
 * Answers questions about the solved game from the one shared GameTable, each as a line of JSON
 * written piece by piece. RunSolve prints totals and the value of both starts; RunBest reads a
 * position from the options and prints its value and its ranked moves. Both check their arguments
 * before they write, so a usage error leaves `out` untouched.
 */
#include "tools/tavu-lab/lab_solve.h"

#include <string>

#include "cpu/solver/game_table.h"
#include "tools/tavu-lab/lab_options.h"

namespace tavu::lab {

namespace {

using solver::GameTable;
using solver::Value;

// "in" is the plies of a win or loss and null for a draw.
void WriteValue(std::ostream& out, Value value) {
    // Writes two members without braces, so callers can add more to the same object, as RunBest
    // does with "moves". Nothing is escaped here, so the outcome's name must be plain text.
    out << "\"value\": \"" << solver::OutcomeName(value.outcome) << "\", \"in\": ";
    if (value.outcome == solver::Outcome::Draw)
        out << "null";
    else
        out << value.plies;
}

void WriteCounts(std::ostream& out, const solver::ValueCounts& counts) {
    out << "{\"positions\": " << counts.positions << ", \"wins\": " << counts.wins
        << ", \"losses\": " << counts.losses << ", \"draws\": " << counts.draws << "}";
}

}  // namespace

int RunSolve(Args args, std::ostream& out) {
    // Compared by hand because Options reads pairs and --stats has no value.
    if (args.size() != 1 || args[0] != "--stats")
        throw UsageError("solve takes exactly --stats");
    const GameTable& table = GameTable::Instance();
    out << "{\"reachable\": ";
    WriteCounts(out, table.ReachableCounts());
    out << ", \"all\": ";
    WriteCounts(out, table.AllCounts());
    out << ", \"starts\": {";
    // Empty before the first entry and a comma after it, so no comma trails the last one.
    const char* separator = "";
    for (auto [side, name] : {std::pair{match::Seed::P1, "p1"}, std::pair{match::Seed::P2, "p2"}}) {
        out << separator << '"' << name << "\": {";
        // Dereferenced without a test, so the start position must be one the table has a value
        // for.
        WriteValue(out, *table.ValueOf(solver::StartPosition(side)));
        out << "}";
        separator = ", ";
    }
    out << "}, \"seconds\": " << table.buildSeconds() << ", \"memoryBytes\": " << table.memoryBytes()
        << "}\n";
    return 0;
}

int RunBest(Args args, std::ostream& out) {
    const Options options(args, {"board", "side", "prev1", "prev2"});
    solver::Position position;
    position.players = ParseBoard(options.Required("board"));
    position.toMove = ParseSide(options.Required("side"));
    position.p1PrevMoveObj = ParsePrevMove(options.Required("prev1"));
    position.p2PrevMoveObj = ParsePrevMove(options.Required("prev2"));
    const GameTable& table = GameTable::Instance();
    const auto value = table.ValueOf(position);
    // Text like "1........" is well formed and passes ParseBoard, yet has too few beads for the
    // table. That is answered in JSON with status 1 and not as a usage error.
    if (!value) {
        out << "{\"error\": \"the board must hold three beads of each side\"}\n";
        return 1;
    }
    out << "{";
    WriteValue(out, *value);
    out << ", \"moves\": [";
    const char* separator = "";
    // The table's order is kept, so the first entry is its best move.
    for (const solver::ValuedMove& move : table.RankedMoves(position)) {
        out << separator << "{\"from\": " << move.move.source << ", \"to\": " << move.move.destination << ", ";
        WriteValue(out, move.value);
        out << "}";
        separator = ", ";
    }
    out << "]}\n";
    return 0;
}

}  // namespace tavu::lab
