/*
 * Keeps finished matches in an SQLite table, one row per match, with the turns as JSON text in one
 * column. Save writes a row; Recent and Load read rows back through RowRecord, which leaves out
 * those that fail its checks. The constructor opens the file, and one that cannot be opened or
 * queried is moved aside for a new one. If that fails too, db_ stays null, and saving and reading
 * return empty results. Database errors there are logged and not passed on to the caller.
 */
#include "match/records/MatchRecords.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <QLoggingCategory>

#include <cstdio>
#include <filesystem>

Q_LOGGING_CATEGORY(lcRecords, "tavu.records")

namespace tavu::match {

namespace {

// Owned here and replaced by SetFile, so a pointer from Instance must not be kept across that
// call.
std::unique_ptr<MatchRecords> g_records;

// Runs at each opening, hence IF NOT EXISTS. AUTOINCREMENT does not reuse ids, so a higher id
// means a later save, which Recent relies on for its order.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS matches ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, finished_at INTEGER NOT NULL, mode TEXT NOT NULL,"
    " difficulty TEXT NOT NULL, player1 TEXT NOT NULL, player2 TEXT NOT NULL, winner INTEGER NOT NULL,"
    " by_move INTEGER NOT NULL, hint_used INTEGER NOT NULL, turns TEXT NOT NULL)";

// ParseTurns looks up the same key names, so a change here needs one there and would affect rows
// already stored.
nlohmann::json TurnsJson(const std::vector<RecordedTurn>& turns) {
    auto list = nlohmann::json::array();
    for (const RecordedTurn& t : turns)
        list.push_back({{"side", t.side}, {"from", t.from}, {"to", t.to}, {"skipped", t.skipped},
                        {"seconds", t.seconds}});
    return list;
}

// The turns of a stored row; none when the text is not a well-formed list.
std::optional<std::vector<RecordedTurn>> ParseTurns(const std::string& text) {
    // The false switches exceptions off: malformed text gives a discarded value, which is not an
    // array and fails the next check.
    const auto list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array())
        return std::nullopt;
    std::vector<RecordedTurn> turns;
    for (const auto& t : list) {
        // A missing side reads as 0 and is refused here, before the default of 1 below could stand
        // in for it.
        if (!t.is_object() || !t.value("side", 0) || !t.contains("from") || !t.contains("to"))
            return std::nullopt;
        RecordedTurn turn;
        turn.side = t.value("side", 1);
        turn.from = t.value("from", -1);
        turn.to = t.value("to", -1);
        turn.skipped = t.value("skipped", false);
        turn.seconds = t.value("seconds", 0.0);
        // Points run from 0 to 8. A skipped turn passes with its -1 points, a move with -1 does
        // not, and one bad turn rejects the whole list.
        if ((turn.side != 1 && turn.side != 2) || (!turn.skipped && (turn.from < 0 || turn.from > 8 ||
                                                                     turn.to < 0 || turn.to > 8)))
            return std::nullopt;
        turns.push_back(turn);
    }
    return turns;
}

// RowRecord reads the columns by position, from id at 0 to turns at 9, so the order here and there
// must agree.
constexpr const char* kColumns =
    "SELECT id, finished_at, mode, difficulty, player1, player2, winner, by_move, hint_used, turns FROM matches";

std::optional<MatchRecord> RowRecord(SQLite::Statement& row) {
    MatchRecord r;
    r.id = row.getColumn(0).getInt64();
    r.finishedAt = row.getColumn(1).getInt64();
    r.mode = row.getColumn(2).getString();
    r.difficulty = row.getColumn(3).getString();
    r.player1 = row.getColumn(4).getString();
    r.player2 = row.getColumn(5).getString();
    r.winner = row.getColumn(6).getInt();
    r.byMove = row.getColumn(7).getInt() != 0;
    r.hintUsed = row.getColumn(8).getInt() != 0;
    auto turns = ParseTurns(row.getColumn(9).getString());
    if (!turns || (r.winner != 1 && r.winner != 2)) {
        qCWarning(lcRecords).noquote() << QStringLiteral("match record %1 is damaged and is left out").arg(r.id);
        return std::nullopt;
    }
    r.turns = std::move(*turns);
    return r;
}

}  // namespace

MatchRecords::MatchRecords(std::string path) : path_(std::move(path)) {
    open();
}

MatchRecords::~MatchRecords() = default;

void MatchRecords::open() {
    const auto attempt = [this] {
        db_ = std::make_unique<SQLite::Database>(path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db_->exec(kSchema);
        // Opening an SQLite file does not read through it, so a query on the table is run to bring
        // damage out now and not at the first save.
        SQLite::Statement check(*db_, "SELECT count(*) FROM matches");
        check.executeStep();
    };
    try {
        attempt();
        return;
    } catch (const std::exception& e) {
        error_ = e.what();
    }
    // Put the damaged file aside and start afresh.
    db_.reset();
    damaged_ = true;
    std::error_code ignored;
    // The connection is closed before this, as some platforms cannot rename an open file. A failed
    // rename is ignored; the second attempt then meets the same file.
    std::filesystem::rename(path_, path_ + ".damaged", ignored);
    qCWarning(lcRecords).noquote() << QStringLiteral("the match records in %1 could not be read (%2); "
                                                     "they were moved aside and new matches are kept")
                                          .arg(QString::fromStdString(path_), QString::fromStdString(error_));
    try {
        attempt();
    } catch (const std::exception& e) {
        // The attempt may have thrown after db_ was set, and the other methods take a non-null db_
        // as a working store.
        db_.reset();
        error_ = e.what();
        qCWarning(lcRecords).noquote() << "no match records this run:" << QString::fromStdString(error_);
    }
}

MatchRecords* MatchRecords::Instance() {
    return g_records.get();
}

void MatchRecords::SetFile(const std::string& path) {
    g_records = path.empty() ? nullptr : std::make_unique<MatchRecords>(path);
}

// The record's own id is not written; the database assigns one, which is returned. Values are
// bound as parameters, so quotes in a player's name cannot break the statement.
std::optional<std::int64_t> MatchRecords::Save(const MatchRecord& record) {
    if (!db_)
        return std::nullopt;
    try {
        SQLite::Statement insert(*db_,
                                 "INSERT INTO matches (finished_at, mode, difficulty, player1, player2, winner,"
                                 " by_move, hint_used, turns) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, static_cast<std::int64_t>(record.finishedAt));
        insert.bind(2, record.mode);
        insert.bind(3, record.difficulty);
        insert.bind(4, record.player1);
        insert.bind(5, record.player2);
        insert.bind(6, record.winner);
        insert.bind(7, record.byMove ? 1 : 0);
        insert.bind(8, record.hintUsed ? 1 : 0);
        insert.bind(9, TurnsJson(record.turns).dump());
        insert.exec();
        return db_->getLastInsertRowid();
    } catch (const std::exception& e) {
        qCWarning(lcRecords).noquote() << "the match could not be stored:" << e.what();
        return std::nullopt;
    }
}

// Returns the newest first. Damaged rows are dropped after the limit was applied: with a limit of
// 10 and one damaged row among them, 9 come back. An error midway keeps the records read so far.
std::vector<MatchRecord> MatchRecords::Recent(int limit) const {
    std::vector<MatchRecord> records;
    if (!db_)
        return records;
    try {
        SQLite::Statement rows(*db_, std::string(kColumns) + " ORDER BY id DESC LIMIT ?");
        rows.bind(1, limit);
        while (rows.executeStep())
            if (auto r = RowRecord(rows))
                records.push_back(std::move(*r));
    } catch (const std::exception& e) {
        qCWarning(lcRecords).noquote() << "the match records could not be read:" << e.what();
    }
    return records;
}

// An unknown id, a damaged row and a failed read all give nullopt; only the log tells the last two
// apart.
std::optional<MatchRecord> MatchRecords::Load(std::int64_t id) const {
    if (!db_)
        return std::nullopt;
    try {
        SQLite::Statement row(*db_, std::string(kColumns) + " WHERE id = ?");
        row.bind(1, static_cast<std::int64_t>(id));
        if (row.executeStep())
            return RowRecord(row);
    } catch (const std::exception& e) {
        qCWarning(lcRecords).noquote() << "the match record could not be read:" << e.what();
    }
    return std::nullopt;
}

}  // namespace tavu::match
