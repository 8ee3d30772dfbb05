#pragma once

// The timing rules of the free spins and the daily reward, on trusted time
// (milliseconds since 1970 UTC). Pure functions, so every edge is tested
// without a clock.

#include <QString>

#include <cstdint>

namespace tavu::shell {

inline constexpr std::int64_t kHourMs = 3'600'000;
// The wait after a free spin: 3 h while fewer than three free spins were
// used in the cycle, then 24 h, always counted from FREE_SPIN_LOG.
inline constexpr std::int64_t kShortSpinWaitMs = 3 * kHourMs;
inline constexpr std::int64_t kLongSpinWaitMs = 24 * kHourMs;
inline constexpr int kFreeSpinsPerCycle = 3;
// The daily reward is offered strictly between 24 and 48 hours after the
// last offer.
inline constexpr std::int64_t kDailyRewardOpensMs = 24 * kHourMs;
inline constexpr std::int64_t kDailyRewardClosesMs = 48 * kHourMs;
// A free-spin notice is scheduled only this far ahead or more.
inline constexpr std::int64_t kSpinNoticeMinimumMs = 7000;

// FREE_SPIN_LIMIT reads -1 when absent or after a reset.
std::int64_t FreeSpinWaitMs(int freeSpinLimit);

struct FreeSpinCheck {
    bool available = false;
    // The cycle is over (24 h or more since the last free spin): the log and
    // the counter start again.
    bool resetCycle = false;
    // The log lies in the future (an earlier run's time was wrong): it is
    // moved to now, so the wheel waits one normal wait instead of until that
    // future moment.
    bool moveLogToNow = false;
};
FreeSpinCheck CheckFreeSpin(std::int64_t now, std::int64_t freeSpinLog, int freeSpinLimit);

// Whole seconds until the next free spin (negative or 0: due).
std::int64_t SecondsToNextSpin(std::int64_t now, std::int64_t freeSpinLog, int freeSpinLimit);

// The trusted time of the next free spin; 0 when one is due now (no log).
std::int64_t NextFreeSpinAt(std::int64_t freeSpinLog, int freeSpinLimit);

// "HH:MM:SS" of a countdown: whole hours (two digits at least), minutes and
// seconds; "00:00:00" at 0 or below.
QString CountdownText(std::int64_t seconds);

// The free-spin notice is scheduled after the first free spin of a cycle
// only: the counter is exactly 1 and the spin is at least 7 s away.
bool ShouldScheduleSpinNotice(int freeSpinLimit, std::int64_t remainingMs);

enum class DailyRewardDecision {
    Offer,       // show the panel; the log becomes now
    Wait,        // not yet (within 24 h of the last offer, or exactly at 24 h)
    StartAgain,  // 48 h or more since the last offer, or an offer in the future:
                 // the log becomes now, nothing is offered on this visit
};
// `log` is DAILY_REWARD_LOG (0 when absent).
DailyRewardDecision CheckDailyReward(std::int64_t now, std::int64_t log);

}  // namespace tavu::shell
