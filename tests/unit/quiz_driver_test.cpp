/*
 * Drives whole quiz rounds through a scripted console and checks the exact transcript, each
 * entry's familiarity level and the round counters. Most tests first pick a seed so that the round
 * builder asks a chosen set of entries in a chosen order. They find it by running the builder on
 * copies of the state and the generator until the result matches. playRound is then expected to
 * build the same round from the untouched originals. Answers are taken from the console's queued
 * typed lines in slot order, so each test's lines must follow the order the builder chose. The
 * last test checks how the key wait polls and pauses.
 */
#include <gtest/gtest.h>

#include <map>

#include "quiz/quiz_driver.h"
#include "quiz/round_builder.h"
#include "tests/unit/scripted_console.h"

namespace {

using quiz::QuizState;
using randomness::RandomSource;
using testing_support::ScriptedConsole;

// These are the table indices of the four states the tests ask about; the transcripts pair each
// one with its name, so entry 12 is asked as Idaho.
constexpr int idaho = 12;
constexpr int minnesota = 23;
constexpr int ohio = 35;
constexpr int oklahoma = 36;

// A quiz whose next round asks exactly the given entries in the given order:
// every other entry is at level 4 and the seed is searched (deterministically)
// until the round builder picks just these.
struct ArrangedQuiz {
    // This stays exactly as it was before the matching trial build, so playRound draws the same
    // round from it.
    QuizState quiz;
    // This holds the generator state right after seeding; trials advance only copies of it.
    RandomSource random;

    // Seeds are tried upward from 0 with no limit, and the loop ends only when a trial round
    // matches order exactly.
    explicit ArrangedQuiz(const std::vector<int>& order) {
        for (double seed = 0;; ++seed) {
            quiz::startQuiz(quiz, random, seed);
            // Among levels 1 to 4, level 4 has the lowest inclusion threshold (0.125), which makes
            // a round of just the wanted entries reachable.
            for (int entry = 1; entry <= quiz::entryCount; ++entry) quiz.familiarity[entry] = 4;
            // Level 1 has threshold 1.0 and every unit draw is below 1, so these entries are
            // included for any seed; the seed decides only their slots and whether any level-4
            // entry joins them.
            for (int entry : order) quiz.familiarity[entry] = 1;
            // The trial runs on copies so the search leaves the quiz and generator kept for
            // playRound unchanged.
            QuizState trial = quiz;
            RandomSource trialRandom = random;
            quiz::buildRound(trial, trialRandom);
            std::vector<int> asked;
            // Slots are numbered from 1 and empty ones hold 0, so asked lists the entries in the
            // order the round puts them.
            for (int slot = 1; slot <= quiz::slotCount; ++slot) {
                if (trial.roundSlots[slot] != 0) asked.push_back(trial.roundSlots[slot]);
            }
            // The lists must hold the same entries in the same order; a round with an extra
            // level-4 entry also fails.
            if (asked == order) return;
        }
    }
};

// Idaho is answered exactly and Ohio in lower case. The summary count line has no blank before
// "of" or before "correct.".
TEST(QuizDriver, ShortRoundReadsExactlyAsOnScreen) {
    ArrangedQuiz arranged({idaho, ohio});
    ScriptedConsole console;
    console.typedLines = {"Boise", "columbus"};
    quiz::playRound(arranged.quiz, console, arranged.random);
    EXPECT_EQ(console.transcript,
              " 1 of 2\r\n"
              "Name the capital of Idaho\r\n"
              "? Boise\r\n"
              "Correct!\r\n"
              " 2 of 2\r\n"
              "Name the capital of Ohio\r\n"
              "? columbus\r\n"
              "Incorrect\r\n"
              "Correct answer is Columbus\r\n"
              "Study round over!\r\n"
              " 1of 2correct.\r\n"
              "Missed:\r\n"
              "Ohio , Columbus\r\n"
              "Press a key to play again\r\n");
    // playRound clears the screen exactly once in the round.
    EXPECT_EQ(console.clears, 1);
    // Idaho starts this round at level 1, so a right answer raises it to 2.
    EXPECT_EQ(arranged.quiz.familiarity[idaho], 2);
    EXPECT_EQ(arranged.quiz.familiarity[ohio], 1);  // lowered, but never below 1
    // Every question asked is counted either as correct or as missed.
    EXPECT_EQ(arranged.quiz.correctCount + arranged.quiz.missedCount, arranged.quiz.askedCount);
}

TEST(QuizDriver, AnswersAreJudgedOnTheFirstFieldExactly) {
    ArrangedQuiz arranged({minnesota, oklahoma, idaho, ohio});
    ScriptedConsole console;
    // "Saint Paul" is taken from before the comma and is right. "Oklahoma" is wrong. "Boise "
    // keeps its trailing blank and is wrong. The leading blanks of "  Columbus" are dropped, so it
    // is right, giving 2 correct and 2 missed.
    console.typedLines = {"Saint Paul, Minnesota", "Oklahoma", "Boise ", "  Columbus"};
    quiz::playRound(arranged.quiz, console, arranged.random);
    EXPECT_EQ(arranged.quiz.correctCount, 2);
    EXPECT_EQ(arranged.quiz.missedCount, 2);
    EXPECT_EQ(arranged.quiz.missedEntries[1], oklahoma);  // only the state's name
    EXPECT_EQ(arranged.quiz.missedEntries[2], idaho);     // a trailing blank stays in the field
    // Missed entries are listed in the order they were asked, each as "state , capital".
    EXPECT_NE(console.transcript.find("Missed:\r\nOklahoma , Oklahoma City\r\nIdaho , Boise\r\n"), std::string::npos);
}

TEST(QuizDriver, WrongCaseAndEmptyAnswersAreWrong) {
    ArrangedQuiz arranged({idaho, minnesota});
    ScriptedConsole console;
    // Matching is case-sensitive, and an empty line gives an empty field that matches no capital.
    console.typedLines = {"boise", ""};
    quiz::playRound(arranged.quiz, console, arranged.random);
    EXPECT_EQ(console.transcript.find("Correct!"), std::string::npos);
    // An empty answer echoes as the bare "? " prompt followed by the line end.
    EXPECT_NE(console.transcript.find("? \r\nIncorrect\r\nCorrect answer is Saint Paul\r\n"), std::string::npos);
    // A wrong answer at level 1 leaves the level at 1.
    EXPECT_EQ(arranged.quiz.familiarity[idaho], 1);
}

TEST(QuizDriver, FamiliarityClimbsToFourHoldsThereAndDropsByOne) {
    // Idaho is answered right until it has been asked again at level 4, then
    // wrong once; Ohio is always answered wrong and never drops below 1.
    QuizState quiz;
    RandomSource random;
    // Whether Idaho is asked in a given round depends on the draws, so the loop allows up to 400
    // rounds to see it climb, hold and drop.
    quiz::startQuiz(quiz, random, 5.0);
    bool heldAtFour = false;
    bool dropped = false;
    for (int round = 0; round < 400 && !dropped; ++round) {
        // Learn the round's order from a copy of the generator, then answer.
        QuizState preview = quiz;
        RandomSource peek = random;
        // These three are reset as a fresh round would have them, so the preview build matches the
        // round playRound builds from an equal generator copy.
        preview.askedCount = 0;
        std::fill(std::begin(preview.roundSlots), std::end(preview.roundSlots), 0);
        std::fill(std::begin(preview.slotTaken), std::end(preview.slotTaken), 0);
        quiz::buildRound(preview, peek);
        ScriptedConsole console;
        bool idahoAsked = false;
        const std::int32_t idahoBefore = quiz.familiarity[idaho];
        for (int slot = 1; slot <= quiz::slotCount; ++slot) {
            const int entry = preview.roundSlots[slot];
            if (entry == 0) continue;
            bool right = entry != ohio;
            if (entry == idaho) {
                idahoAsked = true;
                // Idaho is answered right until it has been seen held at 4, and then wrong once.
                right = !heldAtFour;
            }
            // "wrong" is not any state's capital, so it is judged wrong.
            console.typedLines.push_back(right ? quiz.capitalTable[entry].capitalName : "wrong");
        }
        quiz::playRound(quiz, console, random);
        for (int entry = 1; entry <= quiz::entryCount; ++entry) {
            ASSERT_GE(quiz.familiarity[entry], 1);
            ASSERT_LE(quiz.familiarity[entry], 4);
        }
        // Ohio is asked from level 1 and answered wrong every time, so it must stay at 1 whether
        // or not it was asked this round.
        EXPECT_EQ(quiz.familiarity[ohio], 1);
        if (!idahoAsked) {
            EXPECT_EQ(quiz.familiarity[idaho], idahoBefore);
        } else if (heldAtFour) {
            EXPECT_EQ(quiz.familiarity[idaho], 3);
            dropped = true;
        } else {
            // A right answer climbs one level, capped at 4: 3 goes to 4, and 4 stays 4.
            EXPECT_EQ(quiz.familiarity[idaho], std::min(idahoBefore + 1, 4));
            // This becomes true only when Idaho was asked at 4 and stayed there; the next time
            // Idaho is asked it is answered wrong and must drop to 3.
            heldAtFour = idahoBefore == 4;
        }
    }
    // The test fails if 400 rounds never reached the drop.
    EXPECT_TRUE(dropped);
}

// With every entry at its starting level, the first round asks all 50 states, each one once.
TEST(QuizDriver, FirstRoundAsksEveryStateOnceOutOfFifty) {
    QuizState quiz;
    RandomSource random;
    quiz::startQuiz(quiz, random, 1234.0);
    ScriptedConsole console;
    // No typed lines are queued, and none of the 50 answers is counted correct.
    quiz::playRound(quiz, console, random);
    // rfind from position 0 checks that the transcript begins with the first counter line.
    EXPECT_EQ(console.transcript.rfind(" 1 of 50\r\n", 0), 0u);
    std::map<std::string, int> asked;
    const std::string marker = "Name the capital of ";
    // Each question line is cut from the marker to the next line end and counted by state name.
    for (std::size_t at = console.transcript.find(marker); at != std::string::npos;
         at = console.transcript.find(marker, at + 1)) {
        const std::size_t end = console.transcript.find("\r\n", at);
        ++asked[console.transcript.substr(at + marker.size(), end - at - marker.size())];
    }
    EXPECT_EQ(asked.size(), 50u);
    for (const auto& [state, times] : asked) EXPECT_EQ(times, 1) << state;
    EXPECT_NE(console.transcript.find(" 50 of 50\r\n"), std::string::npos);
    EXPECT_NE(console.transcript.find(" 0of 50correct.\r\n"), std::string::npos);
}

TEST(QuizDriver, RoundWithNoQuestionsPrintsOnlyTheSummary) {
    QuizState quiz;
    RandomSource random;
    // The search runs until a seed gives a round that asks nothing with every entry at 4; the
    // round builder tests find such a seed below 20000.
    for (double seed = 0;; ++seed) {
        quiz::startQuiz(quiz, random, seed);
        for (int entry = 1; entry <= quiz::entryCount; ++entry) quiz.familiarity[entry] = 4;
        QuizState trial = quiz;
        RandomSource trialRandom = random;
        quiz::buildRound(trial, trialRandom);
        if (trial.askedCount == 0) break;
    }
    ScriptedConsole console;
    quiz::playRound(quiz, console, random);
    // With no questions there are no counter or question lines, but the summary still prints "0of
    // 0" and an empty missed list.
    EXPECT_EQ(console.transcript, "Study round over!\r\n 0of 0correct.\r\nMissed:\r\nPress a key to play again\r\n");
}

// A round with nothing missed prints the "Missed:" heading with no lines under it.
TEST(QuizDriver, NothingMissedGoesStraightFromMissedToPressAKey) {
    ArrangedQuiz arranged({ohio});
    ScriptedConsole console;
    console.typedLines = {"Columbus"};
    quiz::playRound(arranged.quiz, console, arranged.random);
    EXPECT_NE(console.transcript.find(" 1of 1correct.\r\nMissed:\r\nPress a key to play again\r\n"),
              std::string::npos);
}

TEST(QuizDriver, WaitEndsOnTheFirstKeyAndPausesBetweenPolls) {
    ScriptedConsole console;
    int pauses = 0;
    // The pause callback runs after each empty poll. The third pause queues a key and the fourth
    // poll finds it, giving 3 pauses and 4 polls.
    quiz::waitForAnyKey(console, [&] {
        if (++pauses == 3) console.keys.push_back("x");
    });
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(console.polls, 4);

    // A key already waiting ends the wait at once, without a pause.
    console.keys = {std::string("\xff\x3b", 2), "y"};
    pauses = 0;
    quiz::waitForAnyKey(console, [&] { ++pauses; });
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(console.keys.size(), 1u);
}

}  // namespace
