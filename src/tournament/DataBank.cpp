/*
 * Stores tournament entries and per-match level results in two SQLite tables of one file.
 * Constructing a table object opens its own connection through the base class and then creates its
 * table if needed, so the file path must be chosen beforehand. Lookups share a helper that binds
 * text values and returns a statement already stepped to its first row, which the column readers
 * turn into text or numbers. Inserts and deletes by tournament run to completion through a second
 * helper. SQLite failures surface as exceptions, while a missing row or column reads as empty text
 * or 0.
 */
#include "tournament/DataBank.h"

#include <QLoggingCategory>
#include <QString>

#include <charconv>

Q_LOGGING_CATEGORY(lcDataBank, "tavu.tournament.store")

namespace tavu::DataBank {

namespace {

std::string g_folder = ".";
std::string g_file;  // set by UseFile

// A file another connection holds is waited for this long.
constexpr int kBusyTimeoutMs = 1000;

// Table names cannot be bound as SQL parameters, so they are joined into the statement text; this
// check limits them to the two known names.
bool isOwnTable(const std::string& name) {
    return name == TournamentsDB::TABLE_NAME || name == TournamentLevelsDB::TABLE_NAME;
}

std::string text(int value) {
    return std::to_string(value);
}

}  // namespace

std::string ColumnText(const Reader& reader, int index) {
    // Checked before getColumn because an absent row or a bad index would throw there; here both
    // read as empty text.
    if (!reader || !reader->hasRow() || index < 0 || index >= reader->getColumnCount())
        return {};
    return reader->getColumn(index).getString();
}

// The whole text must be a number that fits an int: "12" gives 12, while "12a", " 12", empty text
// and an overflow give 0. A caller that must tell a stored 0 from nothing needs a count as well.
int ColumnInt(const Reader& reader, int index) {
    const std::string digits = ColumnText(reader, index);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

// --- SqliteHelper ---

void SqliteHelper::SetFolder(std::string folder) {
    g_folder = std::move(folder);
    // Clears the explicit file, which would otherwise win over the new folder in FilePath().
    // UseFile therefore has to come after SetFolder to have an effect.
    g_file.clear();
}
void SqliteHelper::UseFile(std::string path) {
    g_file = std::move(path);
}
std::string SqliteHelper::Folder() {
    return g_folder;
}
std::string SqliteHelper::FilePath() {
    return g_file.empty() ? g_folder + "/" + database_name : g_file;
}

SqliteHelper::SqliteHelper() {
    // The URI form is kept and logged; the connection below is opened with the plain path.
    db_connection_string = "URI=file:" + FilePath();
    qCInfo(lcDataBank).noquote() << "db_connection_string" << QString::fromStdString(db_connection_string);
    // A missing file is created, but a missing folder is not, and the open then throws. The path
    // is read once here, so later SetFolder or UseFile calls affect only helpers built afterwards.
    db_connection = std::make_unique<SQLite::Database>(FilePath(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                       kBusyTimeoutMs);
}

SqliteHelper::~SqliteHelper() = default;

void SqliteHelper::close() {
    db_connection.reset();
}

SQLite::Database& SqliteHelper::connection() {
    // After close() the pointer is empty, and this turns further use into an exception instead of
    // a null dereference.
    if (!db_connection)
        throw SQLite::Exception("the store's connection is closed");
    return *db_connection;
}

Reader SqliteHelper::query(const char* sql, std::initializer_list<std::string> values) {
    auto statement = std::make_unique<SQLite::Statement>(connection(), sql);
    // SQLite numbers its parameters from 1, not 0.
    int index = 1;
    for (const std::string& value : values)
        statement->bind(index++, value);
    // Steps onto the first row, so a caller that walks the results must read the current row
    // before stepping again, or it loses that row.
    statement->executeStep();
    return statement;
}

void SqliteHelper::execute(const char* sql, std::initializer_list<std::string> values) {
    SQLite::Statement statement(connection(), sql);
    int index = 1;
    for (const std::string& value : values)
        statement.bind(index++, value);
    // For statements that return no rows; the local statement is finalised on return.
    statement.exec();
}

Reader SqliteHelper::getAllData(const std::string& table_name) {
    if (!isOwnTable(table_name))
        throw SQLite::Exception("not a table of the store: " + table_name);
    // The temporary SQL text lives until query() returns, by which time the statement has been
    // prepared from it.
    return query(("SELECT * FROM " + table_name).c_str(), {});
}

void SqliteHelper::deleteAllData(const std::string& table_name) {
    if (!isOwnTable(table_name))
        throw SQLite::Exception("not a table of the store: " + table_name);
    // Removes the table itself, not just its rows. Only the constructors create tables, so a new
    // table object is needed before this table can be used again.
    connection().exec("DROP TABLE IF EXISTS " + table_name);
}

bool SqliteHelper::deleteDataById(int id) {
    qCWarning(lcDataBank).noquote() << "deleteDataById(" << id << "): function not implemented";
    return false;
}

// --- TournamentsDB ---

TournamentsDB::TournamentsDB() {
    // The base constructor has already opened the connection. IF NOT EXISTS keeps existing rows
    // when the store is opened again.
    connection().exec(
        "CREATE TABLE IF NOT EXISTS tournaments ( id INTEGER PRIMARY KEY AUTOINCREMENT, tournament_id TEXT, "
        "status TEXT, timestamp TEXT )");
}

void TournamentsDB::addData(const TournamentEntity& entity) {
    // Numbers are stored as text to match the columns. Nothing makes tournament_id unique, so
    // adding the same tournament twice gives two rows.
    execute("INSERT INTO tournaments ( tournament_id, status, timestamp ) VALUES ( ?, ?, ? )",
            {text(entity._tournament_id), text(entity._status), entity._timestamp});
}

Reader TournamentsDB::SearchByStatus(int tID) {
    // COUNT returns a row even when nothing matches, so the result is 0 rather than an empty
    // reader. Status "1" is the value that IsEntered counts as entered.
    return query("SELECT COUNT(id) FROM tournaments WHERE tournament_id = ? AND status = ?", {text(tID), "1"});
}

Reader TournamentsDB::SearchForTournament(int tID) {
    // An aggregate without GROUP BY gives one row even without a match: status is NULL and the
    // count 0. Read column 1 before relying on column 0.
    return query("SELECT status,COUNT(id) FROM tournaments WHERE tournament_id = ?", {text(tID)});
}

Reader TournamentsDB::getDataById(int id) {
    // The id compares as the column's text, as an unquoted number would.
    auto statement = std::make_unique<SQLite::Statement>(connection(), "SELECT * FROM tournaments WHERE tournament_id = ?");
    // Bound as an integer, then converted by SQLite to text for the comparison with the TEXT
    // column: 7 matches "7" but not "07".
    statement->bind(1, id);
    statement->executeStep();
    return statement;
}

Reader TournamentsDB::getNumOfRows(int id) {
    return query("SELECT COUNT(id) FROM tournaments WHERE tournament_id = ?", {text(id)});
}

Reader TournamentsDB::getLatestTimeStamp() {
    // The column is text, so the order is by characters; it equals numeric order while the
    // timestamps have the same number of digits.
    return query("SELECT * FROM tournaments ORDER BY timestamp DESC LIMIT 1", {});
}

Reader TournamentsDB::getDataByString(const std::string& str) {
    return query("SELECT * FROM tournaments WHERE tournament_id = ?", {str});
}

void TournamentsDB::deleteDataByString(const std::string& id) {
    execute("DELETE FROM tournaments WHERE tournament_id = ?", {id});
}

bool TournamentsDB::IsEntered(int tID) {
    // The temporary reader lives until ColumnInt has returned, so the row is still there to be
    // read.
    return ColumnInt(SearchByStatus(tID), 0) > 0;
}

// --- TournamentLevelsDB ---

TournamentLevelsDB::TournamentLevelsDB() {
    connection().exec(
        "CREATE TABLE IF NOT EXISTS tournament_lvls ( id INTEGER PRIMARY KEY AUTOINCREMENT, tournament_id TEXT, "
        "lvl_id TEXT, match_id TEXT, status TEXT, timestamp TEXT )");
}

void TournamentLevelsDB::addData(const TournamentLevelEntity& entity) {
    // The values must keep the order of the column list, as they are bound by position.
    execute(
        "INSERT INTO tournament_lvls ( tournament_id, lvl_id, match_id, status, timestamp ) VALUES ( ?, ?, ?, ?, ? )",
        {text(entity._tournament_id), text(entity._lvl_id), text(entity._match_id), text(entity._status),
         entity._timestamp});
}

Reader TournamentLevelsDB::SearchByMatch(int tID, int lvl_id, int matchID) {
    return query(
        "SELECT status,COUNT(id) FROM tournament_lvls WHERE tournament_id = ? AND lvl_id = ? AND match_id = ?",
        {text(tID), text(lvl_id), text(matchID)});
}

Reader TournamentLevelsDB::SearchByStatus(int tID, int lvl_id, int status) {
    // -1 stands for any status and drops that condition, so the count covers the level's rows
    // whatever their status.
    if (status == -1)
        return query("SELECT COUNT(id) FROM tournament_lvls WHERE tournament_id = ? AND lvl_id = ?",
                     {text(tID), text(lvl_id)});
    return query("SELECT COUNT(id) FROM tournament_lvls WHERE tournament_id = ? AND lvl_id = ? AND status = ?",
                 {text(tID), text(lvl_id), text(status)});
}

Reader TournamentLevelsDB::getDataById(int id) {
    auto statement =
        std::make_unique<SQLite::Statement>(connection(), "SELECT * FROM tournament_lvls WHERE tournament_id = ?");
    statement->bind(1, id);
    statement->executeStep();
    return statement;
}

Reader TournamentLevelsDB::getNumOfRows(int id) {
    // Counts across the tournament's levels and matches, not for one level.
    return query("SELECT COUNT(id) FROM tournament_lvls WHERE tournament_id = ?", {text(id)});
}

Reader TournamentLevelsDB::getLatestTimeStamp() {
    return query("SELECT * FROM tournament_lvls ORDER BY timestamp DESC LIMIT 1", {});
}

Reader TournamentLevelsDB::getDataByString(const std::string& str) {
    return query("SELECT * FROM tournament_lvls WHERE tournament_id = ?", {str});
}

void TournamentLevelsDB::deleteDataByString(const std::string& id) {
    // Removes the tournament's rows for its levels and matches together; an id without rows is no
    // error.
    execute("DELETE FROM tournament_lvls WHERE tournament_id = ?", {id});
}

std::optional<int> TournamentLevelsDB::SavedStatus(int tID, int lvl_id, int matchID) {
    const Reader reader = SearchByMatch(tID, lvl_id, matchID);
    // The count decides first, because ColumnInt gives 0 for a NULL status too. No saved match
    // yields count 0 and none; a saved status "0" yields count 1 and the value 0.
    if (ColumnInt(reader, 1) <= 0)
        return std::nullopt;
    return ColumnInt(reader, 0);
}

}  // namespace tavu::DataBank
