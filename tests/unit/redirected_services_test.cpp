// The console services when standard input and output are not a console:
// plain bytes out, fields from the stream, nothing interpreted.
#include <gtest/gtest.h>

#include "console/console_services.h"
#include "console/memory/memory_console.h"
#include "quiz/quiz_driver.h"
#include "quiz/round_builder.h"

namespace {

using console::ConsoleServices;
using console::MemoryConsole;

// A memory platform with both output and input marked as not a console, wired to the real console
// services.
struct Redirected {
    MemoryConsole platform;
    // This is declared after platform, so the platform is already constructed when the services
    // are given it.
    ConsoleServices services{platform};
    Redirected() {
        platform.outputIsConsole = false;
        platform.inputIsConsole = false;
    }
};

TEST(RedirectedOutput, BytesGoOutUnchangedThroughShortWrites) {
    Redirected io;
    // The platform accepts at most 3 bytes per write, so the services must keep writing until
    // every byte is out.
    io.platform.writeFileChunk = 3;
    // Tab, bell, carriage return, newline and backspace pass through as plain bytes; none of them
    // is acted on, and the bell makes no beep.
    io.services.printText("a\tb\x07" "c\rd\ne\x08", console::lineEnd);
    // The smallest 32-bit integer prints in full; these two calls show up as "-2147483648 0"
    // followed by the line end.
    io.services.printInteger(-2147483648, 0);
    io.services.printInteger(0, console::lineEnd);
    // An empty text with lineEnd gives just CR LF, and with 0 it writes nothing.
    io.services.printText("", console::lineEnd);
    io.services.printText("", 0);
    EXPECT_EQ(io.platform.fileOutput, std::string("a\tb\x07" "c\rd\ne\x08\r\n-2147483648 0\r\n\r\n"));
    EXPECT_TRUE(io.platform.beeps.empty());
}

TEST(RedirectedOutput, FailingWriteEndsSilentlyAndTheNextWriteTriesAgain) {
    Redirected io;
    // The failed text is dropped rather than kept for later, and it does not block the next print.
    io.platform.failWriteFile = true;
    io.services.printText("lost", console::lineEnd);
    io.platform.failWriteFile = false;
    io.services.printText("kept", console::lineEnd);
    EXPECT_EQ(io.platform.fileOutput, "kept\r\n");
}

TEST(RedirectedOutput, ClearingAndCursorWorkDoNothing) {
    Redirected io;
    io.services.clearScreen();
    io.services.beginInput("", console::withQuestionMark, console::withNewlineAfter);
    EXPECT_EQ(io.platform.fileOutput, "");  // no prompt, no echo, no line ending
    EXPECT_EQ(io.platform.inputMode, 0x0006u);  // the input mode is not touched
}

TEST(RedirectedInput, FieldsRunOnFromOneQuestionToTheNext) {
    Redirected io;
    io.platform.stdinBytes = "Montgomery, Juneau\r\n\"Carson, City\"x\n";
    std::string field;
    // The quoted field keeps its comma, the x after its closing quote is read as the following
    // field, and past the end of the stream every field is empty.
    const char* expected[] = {"Montgomery", "Juneau", "Carson, City", "x", "", ""};
    for (const char* want : expected) {
        io.services.beginInput("", console::withQuestionMark, console::withNewlineAfter);
        io.services.nextInputField(field);
        EXPECT_EQ(field, want);
    }
    // Even at the end of the stream, polling the redirected input yields no key.
    EXPECT_TRUE(io.services.pollKey().empty());
}

TEST(RedirectedRound, TranscriptIsTheQuizTextAlone) {
    // A whole round through the real services with every answer taken from
    // the stream: the transcript holds no prompt and no echo.
    Redirected io;
    quiz::QuizState quiz;
    randomness::RandomSource random;
    // Seed 0 asks Montana first and West Virginia second, so the two stream lines answer those two
    // questions.
    quiz::startQuiz(quiz, random, 0.0);
    io.platform.stdinBytes = "Helena\nnot Charleston\n";
    quiz::playRound(quiz, io.services, random);
    const std::string& out = io.platform.fileOutput;
    EXPECT_EQ(out.rfind(" 1 of 50\r\nName the capital of Montana\r\nCorrect!\r\n"
                        " 2 of 50\r\nName the capital of West Virginia\r\nIncorrect\r\n"
                        "Correct answer is Charleston\r\n 3 of 50\r\n",
                        0),
              0u);
    // "not Charleston" is read as one whole field, so it is wrong and listed as missed.
    EXPECT_NE(out.find("Study round over!\r\n 1of 50correct.\r\nMissed:\r\nWest Virginia , Charleston\r\n"),
              std::string::npos);
    // No prompt is written anywhere in the round.
    EXPECT_EQ(out.find("? "), std::string::npos);
    const std::string ending = "Press a key to play again\r\n";
    // The transcript ends with the press-a-key line.
    EXPECT_EQ(out.compare(out.size() - ending.size(), ending.size(), ending), 0);
}

}  // namespace
