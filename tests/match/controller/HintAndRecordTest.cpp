// The hint of the local matches, the records every finished match leaves and
// their review, on the match screens and the engine's test clock.

#include "MatchFixture.h"

#include "cpu/solver/game_table.h"
#include "match/controller/HintScript.h"
#include "match/lab/MatchAutoPlayer.h"
#include "match/records/MatchRecorder.h"
#include "match/records/MatchRecords.h"
#include "match/review/MatchReview.h"
#include "rules/move_rules.h"

#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>

namespace tavu::match::testing {
namespace {

// Gives each test its own record file and makes the review screen available next to the match
// screens.
class HintAndRecord : public MatchFixture {
protected:
    // The base class has already built the engine when this body runs. The file is set before a
    // test opens a screen, so whatever a match saves goes to the temporary folder.
    HintAndRecord() {
        MatchRecords::SetFile(dir.filePath(QStringLiteral("matches.sqlite")).toStdString());
        registerReviewScreen(engine.screens(), QUrl());
    }
    // The path is cleared in the destructor body, while dir still exists; the folder is deleted
    // only when the member is destroyed afterwards.
    ~HintAndRecord() override { MatchRecords::SetFile({}); }

    HintScript& hint() { return *screen().hintScript; }
    // Lets the automatic player act before each frame until the winner screen shows or the limit
    // is reached. Running into the limit is not reported, so the caller has to check winnerScreen.
    void playOut(AutoPlayerOptions options, double limit = 600) {
        MatchAutoPlayer player(std::move(options), random_);
        for (double t = 0; t < limit && !game().winnerScreen; t += kFrame) {
            player.onFrame(screen(), engine.clock().time());
            engine.advance(kFrame);
        }
    }

    // A fresh folder per test keeps records from leaking between tests; the review test relies on
    // this when it expects exactly one match in the list.
    QTemporaryDir dir;
};

struct Offer {
    const char* screen;
    bool offered;
};

class HintOffer : public HintAndRecord, public ::testing::WithParamInterface<Offer> {};

TEST_P(HintOffer, OnlyOnOneDeviceAndAgainstTheComputer) {
    open(GetParam().screen);
    ASSERT_TRUE(runUntil([&] { return game().isGameReadyToPlay; }));
    EXPECT_EQ(hint().offered(), GetParam().offered);
    if (!GetParam().offered) {
        // Waits for P1's turn first, so that the refusal comes from the mode and not from asking
        // at the wrong moment. A refused request must not set hintUsed either, since that flag
        // costs the prize.
        ASSERT_TRUE(untilTurn(1));
        hint().ShowHint();
        EXPECT_FALSE(hint().shown());
        EXPECT_FALSE(game().hintUsed);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HintOffer,
                         ::testing::Values(Offer{"OfflineScene", true}, Offer{"ComputerScene", true},
                                           Offer{"OnlineCPUScene", false}, Offer{"TComputerScene", false}));

TEST_F(HintAndRecord, HintMarksTheWinningMoveAndForgoesTheHardPrize) {
    session().gameModeDifficulty = "hard";
    open("ComputerScene");
    ASSERT_TRUE(untilTurn(1));
    EXPECT_TRUE(hint().available());
    setBoard("2.1..2121", 1);  // P1 on 2, 6, 8: 8 -> 4 completes 6-4-2
    hint().ShowHint();
    ASSERT_TRUE(hint().shown());
    EXPECT_EQ(hint().fromPoint(), 8);
    EXPECT_EQ(hint().toPoint(), 4);
    EXPECT_EQ(hint().hintText().toStdString(), "This move wins!");
    EXPECT_TRUE(game().hintUsed);
    EXPECT_FALSE(hint().available()) << "one hint a turn";
    EXPECT_TRUE(BoardText(game().players) == "2.1..2121") << "the hint moves nothing";

    // The marker is taken down while a frame runs, not inside the drop, hence the single frame
    // before the check.
    ASSERT_TRUE(drag(8, 4));
    engine.advance(kFrame);
    EXPECT_FALSE(hint().shown()) << "the marker goes with the turn";
    ASSERT_TRUE(runUntil([&] { return game().winnerScreen; }));
    // Short enough to stay ahead of the payment delay, so the wallet can be read before a prize
    // would arrive.
    run(0.1);
    EXPECT_TRUE(winner().player1WinnerPanel);
    EXPECT_FALSE(winner().coinsImage);
    EXPECT_NE(winner().rewardText, QStringLiteral("+250"));
    // Read after the result is on screen but before kPaymentDelay has passed. A prize paid in the
    // following run would show up as a difference; a win on hard without a hint pays 250.
    const std::int64_t before = session().wallet()->HeldCoins();
    run(WinnerScript::kPaymentDelay + 1);
    EXPECT_EQ(session().wallet()->HeldCoins(), before) << "no prize after a hint";
}

TEST_F(HintAndRecord, HintWaitsForTheLocalTurnWithTheClockRunning) {
    session().gameModeDifficulty = "easy";
    open("ComputerScene");
    EXPECT_FALSE(hint().available()) << "not during the toss";
    ASSERT_TRUE(untilTurn(2));
    EXPECT_FALSE(hint().available()) << "not on the computer's turn";
    ASSERT_TRUE(untilTurn(1));
    // Checked on P1's own turn, so the pause is the one thing that can make the hint unavailable;
    // continuing brings it back.
    game().PauseGame();
    EXPECT_FALSE(hint().available()) << "not while paused";
    game().ContinueGame();
    EXPECT_TRUE(hint().available());
    hint().ShowHint();
    // The query includes the last move of each side, because the rules forbid moving straight back
    // and the ranking depends on that. The hint must be the first entry of the list, so it also
    // has to follow the table's order among equally good moves.
    const auto best = solver::GameTable::Instance().RankedMoves(
        {game().players, Seed::P1, game().p1PrevMoveObj, game().p2PrevMoveObj});
    // Stops the test before front() is called on an empty list, which would be undefined
    // behaviour.
    ASSERT_FALSE(best.empty());
    EXPECT_EQ(Beed(hint().fromPoint(), hint().toPoint()), best.front().move);
}

// A whole match lands in the records with every turn, and its review
// replays it to the final board with every turn rated.
TEST_F(HintAndRecord, FinishedMatchIsRecordedAndReplayed) {
    session().gameModeDifficulty = "medium";
    open("ComputerScene");
    playOut({.p1Policy = "random", .thinkSeconds = 0.5, .idleChance = 0.3});
    ASSERT_TRUE(game().winnerScreen);
    // Copied by value, and the saved id is read next, because opening the review replaces the
    // match screen that holds both.
    const Board finalBoard = game().players;
    const std::int64_t id = screen().recorder->savedId();
    ASSERT_GT(id, 0);

    const auto record = MatchRecords::Instance()->Load(id);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->mode, "cpu");
    EXPECT_EQ(record->difficulty, "medium");
    EXPECT_EQ(record->winner, game().isPlayer1Won ? 1 : 2);
    ASSERT_FALSE(record->turns.empty());

    MatchReview::Open(engine.screens(), id);
    // One frame is enough for the screen manager to put the review in place; before that,
    // controller() does not yet return it.
    engine.advance(kFrame);
    auto& review = *qobject_cast<MatchReview*>(engine.screens().controller());
    EXPECT_FALSE(review.listing());
    // Ties the steps of the review to the stored turns one to one, so a turn that could not be
    // replayed would show as a lower count.
    ASSERT_EQ(review.stepCount(), int(record->turns.size())) << "every turn replays";
    for (const auto& t : review.ratedTurns())
        EXPECT_FALSE(t.rating.isEmpty());
    // Step 0 is the starting board and step n the board after n turns, so stepCount() is the final
    // position and not one past the end.
    review.goTo(review.stepCount());
    Board shown{};
    // Rebuilds a board from the bead views instead of asking the review for its own. This proves
    // that the beads were moved, and the position check that each one is drawn on the point it
    // claims.
    for (BeadView* bead : review.beadObjs) {
        shown[size_t(bead->point())] = bead->seed();
        EXPECT_EQ(bead->position(), review.points[bead->point()]->position());
    }
    EXPECT_EQ(BoardText(shown), BoardText(finalBoard));
    review.back();
    EXPECT_EQ(review.step(), review.stepCount() - 1);
    review.goTo(0);
    review.play();
    // Playback takes kPlaySeconds per turn. One extra interval makes sure the end is reached, and
    // the checks after it show that playback stops there by itself.
    engine.runFor(MatchReview::kPlaySeconds * (review.stepCount() + 1), kFrame);
    EXPECT_EQ(review.step(), review.stepCount());
    EXPECT_FALSE(review.playing());
}

TEST_F(HintAndRecord, ReviewRatesTheMovesAgainstPerfectPlay) {
    MatchRecord r;
    r.mode = "2player";
    r.player1 = "Ann";
    r.player2 = "Bob";
    r.winner = 1;
    // From the start (a draw): P1 6->3 keeps the draw; the rest as played.
    r.turns = {{1, 6, 3, false, 1}, {2, 1, 4, false, 1}, {1, -1, -1, true, 10}, {2, 4, 5, false, 1}};
    const auto id = MatchRecords::Instance()->Save(r);
    ASSERT_TRUE(id.has_value());
    MatchReview::Open(engine.screens(), *id);
    engine.advance(kFrame);
    auto& review = *qobject_cast<MatchReview*>(engine.screens().controller());
    ASSERT_EQ(review.stepCount(), 4);
    const solver::GameTable& table = solver::GameTable::Instance();
    // Follows the same game beside the review, so that each turn is rated in the position it was
    // played from.
    solver::Position p = solver::StartPosition(Seed::P1);
    for (int i = 0; i < 4; ++i) {
        const RecordedTurn& t = r.turns[size_t(i)];
        // A skipped turn is rated by passing no move. The rating has to be taken before p is
        // advanced below, since it compares the turn with the other choices in that position.
        const auto expected = table.Rate(p, t.skipped ? std::nullopt : std::optional<Beed>(Beed(t.from, t.to)));
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(review.ratedTurns()[size_t(i)].rating.toStdString(), solver::RatingName(*expected)) << i;
        p = t.skipped ? solver::AfterSkip(p) : solver::AfterMove(p, Beed(t.from, t.to));
    }
    EXPECT_EQ(review.ratedTurns()[0].rating, QStringLiteral("best"));
    // Three steps forward lead to the third turn, P1's skip, whose text must say so in place of
    // naming two points.
    review.forward();
    review.forward();
    review.forward();
    EXPECT_EQ(review.moveText().toStdString(), "Move 3 of 4 · Ann: Skipped");
    review.showList();
    EXPECT_TRUE(review.listing());
    EXPECT_EQ(review.matches().size(), 1);
}

// ---- The record file -------------------------------------------------------

MatchRecord Sample(int winner) {
    // The finishing time grows with the winner number, so Sample(2) is one second later than
    // Sample(1). The turns include a skip, and their durations of 2.5, 13 and 0.75 have exact
    // binary forms, so they can be compared for equality after loading.
    MatchRecord r;
    r.finishedAt = 1'700'000'000 + winner;
    r.mode = "cpu";
    r.difficulty = "hard";
    r.player1 = "Ann";
    r.player2 = "Tavu";
    r.winner = winner;
    r.byMove = winner == 1;
    r.hintUsed = true;
    r.turns = {{1, 6, 4, false, 2.5}, {2, -1, -1, true, 13}, {1, 4, 3, false, 0.75}};
    return r;
}

TEST(MatchRecordsTest, RoundTripNewestFirst) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("m.sqlite")).toStdString();
    std::int64_t first = 0, second = 0;
    {
        MatchRecords records(path);
        EXPECT_FALSE(records.damaged());
        // A failed save becomes 0. If the second save fails, the comparison below stops the test;
        // if the first fails, looking up id 0 is expected to find nothing.
        first = records.Save(Sample(1)).value_or(0);
        second = records.Save(Sample(2)).value_or(0);
        ASSERT_GT(second, first);
    }
    // The first object has been destroyed at the end of the block, so this one must read the
    // matches from disk and not from memory.
    MatchRecords reopened(path);
    auto loaded = reopened.Load(first);
    ASSERT_TRUE(loaded.has_value());
    MatchRecord expected = Sample(1);
    // The id is given by the save and is not part of the sample, so it has to be filled in before
    // the whole records are compared.
    expected.id = first;
    EXPECT_EQ(*loaded, expected);
    const auto recent = reopened.Recent(10);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].id, second);
    EXPECT_EQ(recent[1].id, first);
    EXPECT_FALSE(reopened.Load(second + 1).has_value());
}

TEST(MatchRecordsTest, DamagedFileIsPutAsideAndNewMatchesAreKept) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("m.sqlite")).toStdString();
    {
        // The block closes the stream, so that all the bytes are in the file before MatchRecords
        // opens it.
        std::ofstream garbage(path, std::ios::binary);
        garbage << std::string(4096, '\x5a');
    }
    MatchRecords records(path);
    // The constructor deals with the damage itself: it keeps the unreadable file under a new name,
    // records an error and goes on with an empty file, so the same object can save straight away.
    EXPECT_TRUE(records.damaged());
    EXPECT_FALSE(records.error().empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path + ".damaged")));
    EXPECT_TRUE(records.Recent(5).empty());
    EXPECT_TRUE(records.Save(Sample(1)).has_value());
    EXPECT_EQ(records.Recent(5).size(), 1u);
}

TEST(MatchRecordsTest, DamagedRowIsLeftOut) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("m.sqlite")).toStdString();
    MatchRecords records(path);
    const auto good = records.Save(Sample(1));
    const auto bad = records.Save(Sample(2));
    ASSERT_TRUE(good && bad);
    {
        // A second connection changes the row behind the back of the open records object and is
        // closed at the end of the block. The new text lacks its closing bracket and so is not
        // valid JSON.
        SQLite::Database db(path, SQLite::OPEN_READWRITE);
        db.exec("UPDATE matches SET turns = '[{\"side\": 7}' WHERE id = " + std::to_string(*bad));
    }
    EXPECT_FALSE(records.Load(*bad).has_value());
    // One unreadable row must not empty the whole list: it is left out and the good match still
    // comes back.
    const auto recent = records.Recent(5);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].id, *good);
}

}  // namespace
}  // namespace tavu::match::testing
