#pragma once
// Command-line options of tavu-lab: "--name value" pairs after the
// subcommand, and the parsers of the values the subcommands share.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rules/board.h"

namespace tavu::lab {

// Malformed input: main prints the message on one line and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Options {
public:
    // Reads "--name value" pairs; `known` lists the names the subcommand takes.
    // Throws UsageError on an unknown, repeated or valueless option.
    Options(std::span<const std::string_view> args, std::initializer_list<std::string_view> known);

    // The value of a required option; throws UsageError when it is missing.
    std::string_view Required(std::string_view name) const;
    std::optional<std::string_view> Optional(std::string_view name) const;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// Nine characters for points 0..8: '.', '1' or '2'.
match::Board ParseBoard(std::string_view text);
// "1" (P1) or "2" (P2).
match::Seed ParseSide(std::string_view text);
// "S,D" with each of S and D in -1..8; "-1,-1" is no previous move.
match::Beed ParsePrevMove(std::string_view text);
// "easy", "medium" or "hard".
std::string_view ParseDifficulty(std::string_view text);
// A decimal number in 0..2^64-1.
std::uint64_t ParseSeed(std::string_view text);

}  // namespace tavu::lab
