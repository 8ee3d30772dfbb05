/*
 * Turns the words after a subcommand into a name-to-value map, and the values into boards, sides,
 * moves, difficulties and seeds. The constructor checks only the pairing and the names; a value is
 * judged later, when a subcommand passes the text it looked up to one of the Parse functions.
 * Input that does not fit ends in a UsageError, so a caller gets either a usable value or an
 * exception.
 */
#include "tools/tavu-lab/lab_options.h"

#include <algorithm>
#include <charconv>

#include "cpu/cpu_algorithm.h"
#include "rules/board_text.h"

namespace tavu::lab {
namespace {

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// A whole decimal number filling all of `text`.
template <typename Int>
std::optional<Int> ParseWhole(std::string_view text) {
    Int value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no leading space and stops at the first character that cannot belong to the
    // number: "12x" stops at index 2, short of the end, and is refused. Overflow arrives through
    // `error`.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParsePointOrNone(std::string_view text) {
    const auto value = ParseWhole<std::int32_t>(text);
    // -1 passes as the mark for "no point".
    if (!value || *value < -1 || *value >= match::kPointCount)
        return std::nullopt;
    return value;
}

}  // namespace

Options::Options(std::span<const std::string_view> args, std::initializer_list<std::string_view> known) {
    // Takes a name and its value in one step, so a value may itself begin with "--": in `--seed
    // --games`, the second word is the value of seed.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string_view arg = args[i];
        if (!arg.starts_with("--"))
            throw UsageError("unexpected argument " + Quoted(arg));
        const std::string_view name = arg.substr(2);
        if (std::find(known.begin(), known.end(), name) == known.end())
            throw UsageError("unknown option " + Quoted(arg));
        if (i + 1 >= args.size())
            throw UsageError("option " + Quoted(arg) + " needs a value");
        // emplace keeps the first value and reports false when the name is already there.
        if (!values_.emplace(std::string(name), std::string(args[i + 1])).second)
            throw UsageError("option " + Quoted(arg) + " given twice");
    }
}

std::string_view Options::Required(std::string_view name) const {
    const auto value = Optional(name);
    if (!value)
        throw UsageError("missing option --" + std::string(name));
    return *value;
}

std::optional<std::string_view> Options::Optional(std::string_view name) const {
    const auto it = values_.find(name);
    if (it == values_.end())
        return std::nullopt;
    // The view points into the map's string, so it must not outlive this Options.
    return std::string_view(it->second);
}

match::Board ParseBoard(std::string_view text) {
    const auto board = match::ParseBoardText(text);
    if (!board)
        throw UsageError("bad board " + Quoted(text) +
                         ": want nine characters of '.', '1' or '2' for points 0..8");
    return *board;
}

match::Seed ParseSide(std::string_view text) {
    if (text == "1")
        return match::Seed::P1;
    if (text == "2")
        return match::Seed::P2;
    throw UsageError("bad side " + Quoted(text) + ": want 1 or 2");
}

match::Beed ParsePrevMove(std::string_view text) {
    // Splits at the first comma. "1,2,3" leaves "2,3" as the destination, which ParseWhole
    // refuses. The halves are checked apart, so "4,-1" passes.
    const auto comma = text.find(',');
    if (comma != std::string_view::npos) {
        const auto source = ParsePointOrNone(text.substr(0, comma));
        const auto destination = ParsePointOrNone(text.substr(comma + 1));
        if (source && destination)
            return match::Beed(*source, *destination);
    }
    throw UsageError("bad move " + Quoted(text) + ": want S,D with points -1..8");
}

std::string_view ParseDifficulty(std::string_view text) {
    // Returns the matching cpu constant, not `text`, so the result does not depend on how long the
    // caller's text lives.
    for (std::string_view difficulty : {cpu::GM_EASY, cpu::GM_MEDIUM, cpu::GM_HARD})
        if (text == difficulty)
            return difficulty;
    throw UsageError("bad difficulty " + Quoted(text) + ": want easy, medium or hard");
}

// Unsigned parsing takes no minus sign, so "-1" is refused instead of wrapping round.
std::uint64_t ParseSeed(std::string_view text) {
    const auto seed = ParseWhole<std::uint64_t>(text);
    if (!seed)
        throw UsageError("bad seed " + Quoted(text) + ": want a whole number >= 0");
    return *seed;
}

}  // namespace tavu::lab
