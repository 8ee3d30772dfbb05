// tavu-lab: the game's rules and the computer opponent on the command line.
//
//   tavu-lab <command> [--option value]...
//
// Each command is one row of kCommands. A command that needs the match
// controller (for example one playing whole matches on a test clock) gets its
// own source file and row, and links the controller's library here.

#include <array>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/tavu-lab/lab_commands.h"
#include "tools/tavu-lab/lab_options.h"
#include "tools/tavu-lab/lab_bot.h"
#include "tools/tavu-lab/lab_play.h"
#include "tools/tavu-lab/lab_stages.h"
#include "tools/tavu-lab/lab_solve.h"

namespace {

using tavu::lab::Args;

// `name` is compared whole with the first word, and `usage` is the line help shows. `run` gets the
// words after the name and returns the exit status of the process.
struct Command {
    std::string_view name;
    std::string_view usage;
    int (*run)(Args, std::ostream&);
};

// The array's size is deduced, so a new row needs no count changed. Row order decides only the
// order in the help text as long as the names differ.
constexpr std::array kCommands{
    Command{"legal", "legal --board B --side 1|2 --prev S,D", tavu::lab::RunLegal},
    Command{"won", "won --board B --side 1|2 --prev1 S,D --prev2 S,D", tavu::lab::RunWon},
    Command{"cpu-move",
            "cpu-move --board B --prev1 S,D --prev2 S,D --difficulty easy|medium|hard "
            "[--seed N]",
            tavu::lab::RunCpuMove},
    Command{"play",
            "play --mode cpu|2player [--difficulty D] [--p1 random|easy|medium|hard|perfect] [--p2 P] [--games N] "
            "[--seed S] [--idle P] [--think S] [--max-moves M]",
            tavu::lab::RunPlay},
    Command{"bot",
            "bot [--server URL] [--profile NAME] [--city ID] [--games N] "
            "[--play hard|medium|easy|random|idle] [--rematch yes|no] [--quit-after-moves K] "
            "[--time-scale X] [--seed N] [--trace FILE]",
            tavu::lab::RunBot},
    Command{"stages", "stages --catalogue FILE --progress SQLITE_FILE --tournament ID", tavu::lab::RunStages},
    Command{"solve", "solve --stats", tavu::lab::RunSolve},
    Command{"best", "best --board B --side 1|2 --prev1 S,D --prev2 S,D", tavu::lab::RunBest},
};

// For input that was refused. It is kept apart from 1, which RunBest returns for a well-formed
// board the table has no value for.
constexpr int kUsageStatus = 2;

// Walks kCommands, so a new row shows up here by itself. The legend at the end explains the B and
// S,D that the rows use.
void PrintUsage(std::ostream& out) {
    out << "usage: tavu-lab <command> [--option value]...\n";
    for (const Command& command : kCommands)
        out << "  tavu-lab " << command.usage << '\n';
    out << "B: nine characters for points 0..8, '.' empty, '1' P1, '2' P2 (e.g. 222...111)\n"
           "S,D: a previous move, -1,-1 for none\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Leaves out the program's name. The views point into argv, which lasts as long as the
    // process, so commands may keep them.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "tavu-lab: missing command (try tavu-lab help)\n";
        return kUsageStatus;
    }
    // Tested before the table, so a row named "help" would never be reached. Help that was asked
    // for goes to standard output with status 0, while complaints go to standard error.
    if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        PrintUsage(std::cout);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (args[0] != command.name)
            continue;
        try {
            // Drops the command's own name: `best --side 1` passes on `--side` and `1`, so Options
            // finds an option name first. args is not empty here, which subspan(1) relies on.
            return command.run(Args(args).subspan(1), std::cout);
        } catch (const tavu::lab::UsageError& error) {
            // UsageError is the one exception turned into a message here. A command has to convert
            // the errors of its libraries itself, as RunStages does with SQLite::Exception.
            std::cerr << "tavu-lab " << command.name << ": " << error.what() << '\n';
            return kUsageStatus;
        }
    }
    // Reached only when no row matched, since a matching row returns or throws.
    std::cerr << "tavu-lab: unknown command '" << args[0] << "' (try tavu-lab help)\n";
    return kUsageStatus;
}
