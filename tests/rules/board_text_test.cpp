/*
 * Checks the nine-character text form of a board in both directions: the character at index i is
 * point i, with '2', '1' and '.' for P2, P1 and EMPTY.
 */
#include <gtest/gtest.h>

#include "rules/board_text.h"

namespace tavu::match {
namespace {

TEST(BoardTextTest, ReadsEachPointAndWritesItBack) {
    const auto board = ParseBoardText("21.2.1..1");
    ASSERT_TRUE(board.has_value());
    const Board expected{Seed::P2, Seed::P1,    Seed::EMPTY, Seed::P2, Seed::EMPTY,
                         Seed::P1, Seed::EMPTY, Seed::EMPTY, Seed::P1};
    EXPECT_EQ(*board, expected);
    EXPECT_EQ(BoardText(*board), "21.2.1..1");
    EXPECT_EQ(BoardText(StartingBoard()), "222...111");
}

TEST(BoardTextTest, RefusesWrongLengthAndForeignCharacters) {
    // Eight or ten characters fail on length; a space, 'x' or '0' fails within nine.
    for (const char* text : {"", "222...11", "222...1111", "222 ..111", "222...11x", "000...111"})
        EXPECT_FALSE(ParseBoardText(text).has_value()) << '"' << text << '"';
}

}  // namespace
}  // namespace tavu::match
