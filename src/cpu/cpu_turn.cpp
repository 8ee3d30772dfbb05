/*
 * Draws the answer delay and the substitute's difficulty from the injected random source, keeping
 * no state between calls.
 */
#include "cpu/cpu_turn.h"

#include "cpu/cpu_algorithm.h"

namespace tavu::cpu {

int AnswerDelaySeconds(std::string_view gameMode, RandomSource& random) {
    if (gameMode == "onlinecpu")
        return random.Range(2, 7);
    return 1;
}

std::string_view DrawOnlineCpuDifficulty(std::int64_t entryAmt, RandomSource& random) {
    // An entry of exactly 3000 still gets the three-way draw; 3001 is the first that rules out
    // easy.
    if (entryAmt > 3000)
        return random.Range(1, 3) == 2 ? GM_HARD : GM_MEDIUM;
    switch (random.Range(1, 4)) {
        case 1:
            return GM_EASY;
        case 2:
            return GM_MEDIUM;
        default:
            return GM_HARD;
    }
}

}  // namespace tavu::cpu
