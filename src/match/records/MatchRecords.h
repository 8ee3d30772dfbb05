#pragma once
// Finished matches on the device: every match of every mode, with its moves
// (and skipped turns), their timings, the mode, the players and the result,
// in a SQLite file of its own in the profile. The review screen replays them.
//
// A damaged file never stops the game: it is put aside (renamed with
// ".damaged"), a fresh file takes its place and `damaged()` says so.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace tavu::match {

// One turn of a match: a move of `side` (1 or 2) from `from` to `to`, or a
// skipped turn (`skipped`, from and to -1). `seconds` is how long the turn took.
struct RecordedTurn {
    int side = 1;
    int from = -1;
    int to = -1;
    bool skipped = false;
    double seconds = 0;

    friend bool operator==(const RecordedTurn&, const RecordedTurn&) = default;
};

struct MatchRecord {
    std::int64_t id = 0;           // given by the store
    std::int64_t finishedAt = 0;   // seconds since 1970
    std::string mode;              // "2player", "cpu", "online", "onlinecpu", "tournamentcpu"
    std::string difficulty;        // "easy" | "medium" | "hard" against the computer, else empty
    std::string player1, player2;  // the names shown on the match screen
    int winner = 0;                // 1 or 2
    bool byMove = true;            // false: a forfeit (time, skips, left)
    bool hintUsed = false;
    std::vector<RecordedTurn> turns;

    friend bool operator==(const MatchRecord&, const MatchRecord&) = default;
};

class MatchRecords {
public:
    static constexpr const char* FILE_NAME = "matches.sqlite";

    // Opens (or creates) the store at `path`.
    explicit MatchRecords(std::string path);
    ~MatchRecords();
    MatchRecords(const MatchRecords&) = delete;
    MatchRecords& operator=(const MatchRecords&) = delete;

    // The store of the run, at the file set by SetFile (none when unset).
    static MatchRecords* Instance();
    static void SetFile(const std::string& path);

    // Stores a finished match; its id, or none when the file cannot be written.
    std::optional<std::int64_t> Save(const MatchRecord& record);
    // The newest matches first, at most `limit`.
    std::vector<MatchRecord> Recent(int limit) const;
    std::optional<MatchRecord> Load(std::int64_t id) const;

    // True when the file found at start was damaged and was put aside.
    bool damaged() const { return damaged_; }
    const std::string& error() const { return error_; }

private:
    void open();
    std::string path_;
    std::unique_ptr<SQLite::Database> db_;
    bool damaged_ = false;
    std::string error_;
};

}  // namespace tavu::match
