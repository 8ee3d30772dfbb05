/*
 * Answers single questions about a board position: which moves are legal, whether a side has won,
 * and what the computer would play. Each command turns its options into rule types, asks the rules
 * or the CPU code once and prints plain text; the commands share no state. A negative or empty
 * answer still returns 0, because bad input leaves as an exception.
 */
#include "tools/tavu-lab/lab_commands.h"

#include "cpu/cpu_algorithm.h"
#include "rules/move_rules.h"
#include "tools/tavu-lab/lab_options.h"

namespace tavu::lab {

int RunLegal(Args args, std::ostream& out) {
    const Options options(args, {"board", "side", "prev"});
    const match::Board board = ParseBoard(options.Required("board"));
    const match::Seed side = ParseSide(options.Required("side"));
    const match::Beed prev = ParsePrevMove(options.Required("prev"));
    // A side with no legal move prints nothing at all.
    for (match::Beed move : match::LegalMoves(board, side, prev))
        out << move.source << ' ' << move.destination << '\n';
    return 0;
}

int RunWon(Args args, std::ostream& out) {
    const Options options(args, {"board", "side", "prev1", "prev2"});
    const match::Board board = ParseBoard(options.Required("board"));
    const match::Seed side = ParseSide(options.Required("side"));
    const match::Beed prev1 = ParsePrevMove(options.Required("prev1"));
    const match::Beed prev2 = ParsePrevMove(options.Required("prev2"));
    out << (match::Won(board, side, prev1, prev2) ? "true" : "false") << '\n';
    return 0;
}

int RunCpuMove(Args args, std::ostream& out) {
    const Options options(args, {"board", "prev1", "prev2", "difficulty", "seed"});
    const match::Board board = ParseBoard(options.Required("board"));
    const match::Beed prev1 = ParsePrevMove(options.Required("prev1"));
    const match::Beed prev2 = ParsePrevMove(options.Required("prev2"));
    const std::string_view difficulty = ParseDifficulty(options.Required("difficulty"));
    const auto seedText = options.Optional("seed");
    // A given seed makes the draws repeatable, so the same position can be replayed.
    cpu::SeededRandom random =
        seedText ? cpu::SeededRandom(ParseSeed(*seedText)) : cpu::SeededRandom::FromClock();

    cpu::CPUAlgorithm cpu(random);
    const auto move = cpu.TavuAlgorithm(board, prev1, prev2, difficulty);
    if (move)
        out << move->source << ' ' << move->destination << '\n';
    else
        out << "none\n";
    // These accessors describe the TavuAlgorithm call above and must be read after it. The hint is
    // tested separately from the move, so either line can say "none" on its own.
    if (cpu.reachedSearch())
        out << "hint " << cpu.miniMaxBestMove().row << ' ' << cpu.miniMaxBestMove().col << '\n';
    else
        out << "hint none\n";
    return 0;
}

}  // namespace tavu::lab
