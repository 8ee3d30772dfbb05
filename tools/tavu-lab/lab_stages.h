#pragma once
// tavu-lab stages: the game's qualification walk over a tournament catalogue
// and a progress file.

#include <ostream>

#include "tools/tavu-lab/lab_commands.h"

namespace tavu::lab {

// stages --catalogue FILE --progress SQLITE_FILE --tournament ID
// FILE: the JSON of the `tournaments` node (an object of tournament records,
// or a list of them). Prints one JSON object: {"stages": [{"lvl_id",
// "header", "colour", "matches": [{"match_id", "text", "colour",
// "interactive"}]}], "prizeDue"}, stages and matches in display order, null
// where the walk reads nothing.
int RunStages(Args args, std::ostream& out);

}  // namespace tavu::lab
