#pragma once
// tavu-lab bot: a headless online player against a real tavu-db.

#include <ostream>

#include "tools/tavu-lab/lab_commands.h"

namespace tavu::lab {

// bot [--server URL] [--profile NAME] [--city ID] [--games N]
//     [--play hard|medium|easy|random|idle] [--rematch yes|no]
//     [--quit-after-moves K] [--time-scale X] [--seed N]
// Prints one JSON line per match: mode, roomId, me, opponentId, result, by,
// moves, coinsBefore, coinsAfter. Exits 0 when every match finished, 1 when
// the bot gave up or timed out.
int RunBot(Args args, std::ostream& out);

}  // namespace tavu::lab
