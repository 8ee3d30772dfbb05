/*
 * Works out from the time, log and counter passed in whether a free spin or a daily reward is due.
 * Nothing is stored here: results such as moveLogToNow tell the caller what to write back. A log
 * of 0 means there is none yet.
 */
#include "shell/rewards/RewardClock.h"

namespace tavu::shell {

std::int64_t FreeSpinWaitMs(int freeSpinLimit) {
    return freeSpinLimit < kFreeSpinsPerCycle ? kShortSpinWaitMs : kLongSpinWaitMs;
}

FreeSpinCheck CheckFreeSpin(std::int64_t now, std::int64_t freeSpinLog, int freeSpinLimit) {
    FreeSpinCheck check;
    if (freeSpinLog == 0) {
        check.available = true;
        return check;
    }
    const std::int64_t elapsed = now - freeSpinLog;
    if (elapsed < 0) {
        check.moveLogToNow = true;
        return check;
    }
    // Exactly 3 h still waits, while exactly 24 h resets below. In between the counter decides:
    // -1, 1 or 2 may spin, 3 waits on.
    if (elapsed <= kShortSpinWaitMs)
        return check;
    if (elapsed >= kLongSpinWaitMs) {
        check.resetCycle = true;
        check.available = true;
        return check;
    }
    check.available = freeSpinLimit < kFreeSpinsPerCycle;
    return check;
}

std::int64_t SecondsToNextSpin(std::int64_t now, std::int64_t freeSpinLog, int freeSpinLimit) {
    // The division drops the fraction: 1999 ms left gives 1, and 999 ms gives 0, which already
    // reads as due.
    return (freeSpinLog + FreeSpinWaitMs(freeSpinLimit) - now) / 1000;
}

std::int64_t NextFreeSpinAt(std::int64_t freeSpinLog, int freeSpinLimit) {
    return freeSpinLog == 0 ? 0 : freeSpinLog + FreeSpinWaitMs(freeSpinLimit);
}

QString CountdownText(std::int64_t seconds) {
    if (seconds < 0)
        seconds = 0;
    const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // 3725 s gives "01:02:05"; hours do not wrap at a day, so 90000 s gives "25:00:00".
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
}

bool ShouldScheduleSpinNotice(int freeSpinLimit, std::int64_t remainingMs) {
    return freeSpinLimit == 1 && remainingMs >= kSpinNoticeMinimumMs;
}

DailyRewardDecision CheckDailyReward(std::int64_t now, std::int64_t log) {
    if (log == 0)
        return DailyRewardDecision::Offer;
    const std::int64_t gap = now - log;
    if (gap < 0 || gap >= kDailyRewardClosesMs)
        return DailyRewardDecision::StartAgain;
    return gap > kDailyRewardOpensMs ? DailyRewardDecision::Offer : DailyRewardDecision::Wait;
}

}  // namespace tavu::shell
