/*
 * Supplies structs and one filled sample for code that stores records and compares them after
 * reading back. Each struct pairs a defaulted equality with a TAVU_RECORD line naming its fields,
 * so a field added to a struct joins the comparison by itself but has to be put in the macro's
 * list by hand. City serves both as a list element and as an optional value inside SettingsRecord.
 */
#pragma once

#include "platform/prefs/Record.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Records shaped like the game's remote settings: a nested record, a list of
// records, a list of strings, an optional record and a 64-bit number.
namespace tavu::testing {

struct City {
    int id = 0;
    std::string name;
    std::string url;
    int entryAmt = 0;
    int winAmt = 0;
    int penaltyAmt = 0;
    int sortOrder = 0;
    bool operator==(const City&) const = default;
};
TAVU_RECORD(City, id, name, url, entryAmt, winAmt, penaltyAmt, sortOrder)

struct UpdateData {
    std::string version_code;
    std::string update_title;
    bool isForceUpdate = false;
    bool operator==(const UpdateData&) const = default;
};
TAVU_RECORD(UpdateData, version_code, update_title, isForceUpdate)

struct SettingsRecord {
    int boardVersion = -1;
    bool isOnline = false;
    double adInterval = 0.0;
    std::int64_t createdAt = 0;
    UpdateData updateData;
    std::vector<City> cities;
    std::vector<std::string> playerNames;
    std::optional<City> featured;
    std::map<std::string, int> limits;
    bool operator==(const SettingsRecord&) const = default;
};
TAVU_RECORD(SettingsRecord, boardVersion, isOnline, adInterval, createdAt, updateData, cities, playerNames,
            featured, limits)

inline City makeCity(int id, std::string name = {}, std::string url = {}, int entryAmt = 0, int winAmt = 0,
                     int penaltyAmt = 0, int sortOrder = 0) {
    // City is filled by position, so these arguments have to follow the order in which its fields
    // are declared.
    return City{id, std::move(name), std::move(url), entryAmt, winAmt, penaltyAmt, sortOrder};
}

inline SettingsRecord sampleSettings() {
    SettingsRecord s;
    s.boardVersion = 4;
    s.isOnline = true;
    s.adInterval = 90.5;
    // Larger than 32 bits can hold, so a narrowing to int on the way would change it.
    s.createdAt = 1700000000123;
    s.updateData = {"1.2.3", "New \"season\"", true};
    // The city name is split into two literals because a hex escape takes in every hex digit that
    // follows: unsplit, the "be" after \xb8 would become part of the escape.
    s.cities = {{101, "Lisboa", "https://example.org/c/101.png", 600, 1200, 200, 1},
                {102,
                 "K\xc3\xb8"
                 "benhavn",
                 "", 5000, 10000, 500, 2}};
    s.playerNames = {"Ana", "Bo, the second", ""};
    s.featured = makeCity(103, "Roma", "", 1000, 2000, 100, 3);
    s.limits = {{"spins", 3}, {"shares", 5}};
    return s;
}

}  // namespace tavu::testing
