#pragma once
// The tournament progress kept on the phone: one SQLite file "tavu" in the
// profile's folder with two tables, `tournaments` (one row per tournament
// entered) and `tournament_lvls` (one row per match played). Every value is
// TEXT: ids and statuses as decimal text, times as the trusted timestamp.
// Rows are only ever inserted.
//
// Each table object opens its own connection when constructed (and creates
// its table when missing); callers close it after their statement or two.
// Failures (a locked, unreadable or damaged file, a full disk) are thrown as
// SQLite::Exception; the tournament screens and manager catch them and
// show the player a try-again toast.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavu::DataBank {

struct TournamentEntity {
    int _tournament_id = 0;
    int _status = 0;  // 1: entered (fee paid)
    std::string _timestamp;
};

struct TournamentLevelEntity {
    int _tournament_id = 0;
    int _lvl_id = 0;
    int _match_id = 0;
    int _status = 0;  // 0: started, not saved; 1: lost; 2: won
    std::string _timestamp;
};

// A result reader: stepped onto its first row when there is one.
using Reader = std::unique_ptr<SQLite::Statement>;

// Column `index` of the reader's current row as text ("" for NULL or no row).
std::string ColumnText(const Reader& reader, int index);
// The same parsed as a decimal integer; 0 when it is not one.
int ColumnInt(const Reader& reader, int index);

class SqliteHelper {
public:
    static constexpr const char* database_name = "tavu";
    // The columns both tables have.
    static constexpr const char* KEY_ID = "id";
    static constexpr const char* KEY_TOURNAMENT_ID = "tournament_id";
    static constexpr const char* KEY_STATUS = "status";
    static constexpr const char* KEY_TIME = "timestamp";

    // The folder holding the file (the profile's folder); set once at start.
    static void SetFolder(std::string folder);
    static std::string Folder();
    static std::string FilePath();
    // Tools: the store is the file at `path` instead (its name need not be "tavu").
    static void UseFile(std::string path);

    SqliteHelper();
    virtual ~SqliteHelper();
    SqliteHelper(const SqliteHelper&) = delete;
    SqliteHelper& operator=(const SqliteHelper&) = delete;

    std::string db_connection_string;
    std::unique_ptr<SQLite::Database> db_connection;

    void close();

    // "SELECT * FROM <table>"; only the store's own tables.
    Reader getAllData(const std::string& table_name);
    // "DROP TABLE IF EXISTS <table>"; only the store's own tables.
    void deleteAllData(const std::string& table_name);
    // Deleting by row id is not supported: logs and returns false.
    virtual bool deleteDataById(int id);

protected:
    SQLite::Database& connection();
    // A statement with `values` bound to its parameters in order, stepped
    // onto its first row.
    Reader query(const char* sql, std::initializer_list<std::string> values);
    void execute(const char* sql, std::initializer_list<std::string> values);
};

class TournamentsDB : public SqliteHelper {
public:
    static constexpr const char* TABLE_NAME = "tournaments";

    TournamentsDB();

    void addData(const TournamentEntity& tournamentEntity);
    // COUNT(id) of the tournament's rows with status "1" (column 0).
    Reader SearchByStatus(int tID);
    // status, COUNT(id) of the tournament's rows.
    Reader SearchForTournament(int tID);
    Reader getDataById(int id);
    Reader getNumOfRows(int id);
    Reader getLatestTimeStamp();
    using SqliteHelper::deleteAllData;
    using SqliteHelper::getAllData;
    Reader getAllData() { return SqliteHelper::getAllData(TABLE_NAME); }
    void deleteAllData() { SqliteHelper::deleteAllData(TABLE_NAME); }
    Reader getDataByString(const std::string& str);
    void deleteDataByString(const std::string& id);

    // SearchByStatus read: the tournament was entered.
    bool IsEntered(int tID);
};

class TournamentLevelsDB : public SqliteHelper {
public:
    static constexpr const char* TABLE_NAME = "tournament_lvls";
    static constexpr const char* KEY_LEVEL_ID = "lvl_id";
    static constexpr const char* KEY_MATCH_ID = "match_id";

    TournamentLevelsDB();

    void addData(const TournamentLevelEntity& tournamentLvlEntity);
    // status (column 0) and COUNT(id) (column 1) of the match's rows.
    Reader SearchByMatch(int tID, int lvl_id, int matchID);
    // COUNT(id) of the stage's rows; with status other than -1 only those
    // with that status.
    Reader SearchByStatus(int tID, int lvl_id, int status);
    Reader getDataById(int id);
    Reader getNumOfRows(int id);
    Reader getLatestTimeStamp();
    using SqliteHelper::deleteAllData;
    using SqliteHelper::getAllData;
    Reader getAllData() { return SqliteHelper::getAllData(TABLE_NAME); }
    void deleteAllData() { SqliteHelper::deleteAllData(TABLE_NAME); }
    Reader getDataByString(const std::string& str);
    void deleteDataByString(const std::string& id);

    // SearchByMatch read: the saved status of the match, none when unplayed.
    std::optional<int> SavedStatus(int tID, int lvl_id, int matchID);
};

}  // namespace tavu::DataBank
