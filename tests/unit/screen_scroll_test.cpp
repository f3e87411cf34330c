// Clearing the print area and scrolling it: the window moving down the
// buffer, the content scroll at the buffer's end, the band scroll of a print
// area that is not the window, and the blanking of uncovered rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/memory/memory_console.h"
#include "console/screen_scroll.h"
#include "console/text_output.h"

namespace console {
namespace {

void write(ConsoleState& cs, const std::string& bytes) {
    // Sends raw bytes through consoleWrite with flags 0.
    consoleWrite(cs, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0);
}

// Marks every buffer row with its own letter, so moved rows can be told apart.
void labelRows(MemoryConsole& mc) {
    for (int y = 0; y < mc.bufferHeight; ++y) {
        for (int x = 0; x < mc.bufferWidth; ++x) {
            // Labelled cells get attribute 0x40, which differs from the attributes the tests set
            // for blanked rows.
            mc.cell(x, y) = Cell{static_cast<std::uint8_t>('A' + y % 26), 0x40};
        }
    }
}

// Gives the text labelRows puts on row y; the letters repeat every 26 rows.
std::string label(const MemoryConsole& mc, int y) {
    return std::string(static_cast<std::size_t>(mc.bufferWidth), static_cast<char>('A' + y % 26));
}

std::string blank(const MemoryConsole& mc) { return std::string(static_cast<std::size_t>(mc.bufferWidth), ' '); }

// True only if every cell of row y has the given attribute.
bool rowAttributeIs(const MemoryConsole& mc, int y, std::uint16_t attribute) {
    for (int x = 0; x < mc.bufferWidth; ++x) {
        if (mc.cell(x, y).attribute != attribute) return false;
    }
    return true;
}

// --- Clearing ---------------------------------------------------------------------

TEST(ClearScreen, BlanksTheWindowRowsOfATallerBufferAndHomesTheCursor) {
    // An 80-column, 150-row buffer with a 30-row window that is then placed over rows 120 to 149.
    MemoryConsole mc(80, 150, 30);
    mc.windowTop = 120;
    mc.windowBottom = 149;
    labelRows(mc);
    mc.attribute = 0x1E;
    mc.cursorX = 33;
    mc.cursorY = 140;
    ConsoleState cs(mc);
    // Only the window's rows are blanked, with the current attribute. The cursor goes to column 0
    // of the window's top row, and the print area's lastRow becomes 30, the window's height.
    clearScreen(cs);
    for (int y = 0; y < 120; ++y) EXPECT_EQ(mc.rowText(y), label(mc, y)) << y;
    for (int y = 120; y < 150; ++y) {
        EXPECT_EQ(mc.rowText(y), blank(mc)) << y;
        EXPECT_TRUE(rowAttributeIs(mc, y, 0x1E)) << y;
    }
    EXPECT_EQ(mc.cursorX, 0);
    EXPECT_EQ(mc.cursorY, 120);
    EXPECT_EQ(mc.windowTop, 120);
    EXPECT_EQ(mc.windowBottom, 149);
    EXPECT_EQ(cs.printArea.lastRow, 30);
    EXPECT_EQ(mc.counts.presents, 1);
}

TEST(ClearScreen, CancelsAPendingWrap) {
    // In a 10 by 5 console, ten characters fill the last row and leave a wrap pending instead of
    // scrolling.
    MemoryConsole mc(10, 5);
    ConsoleState cs(mc);
    mc.cursorY = 4;
    write(cs, "0123456789");
    ASSERT_TRUE(cs.pendingWrap);
    clearScreen(cs);
    EXPECT_FALSE(cs.pendingWrap);
    write(cs, "x");
    // The pending wrap is dropped, so x lands in the home cell and nothing scrolls.
    EXPECT_EQ(mc.cell(0, 0).ch, 'x');
    EXPECT_EQ(mc.takeScrolledLines(), 0);
    EXPECT_EQ(mc.rowText(4), blank(mc));
}

TEST(ClearScreen, UsesTheBoundsAsTheLastWriteLeftThem) {
    // The third argument is the window height, giving a 5-row window over a 20-row buffer.
    MemoryConsole mc(10, 20, 5);
    labelRows(mc);
    ConsoleState cs(mc);
    clearScreen(cs);
    // The user scrolls the window without any write: the clear still
    // blanks the rows the bounds last named.
    mc.windowTop = 10;
    mc.windowBottom = 14;
    labelRows(mc);
    clearScreen(cs);
    // Rows 0 to 4, the window the last write saw, are blanked, while the rows the window now shows
    // keep their labels.
    for (int y = 0; y < 5; ++y) EXPECT_EQ(mc.rowText(y), blank(mc));
    for (int y = 5; y < 20; ++y) EXPECT_EQ(mc.rowText(y), label(mc, y));
    EXPECT_EQ(mc.cursorY, 0);
}

TEST(ClearScreen, AConsoleUsableAgainIsClearedAgain) {
    // The last write saw a window one row high; by the clear it is taller.
    MemoryConsole mc(10, 5);
    ConsoleState cs(mc);
    clearScreen(cs);
    // A one-row window, then a write, which records that one-row window as the bounds.
    mc.resize(10, 5, 1);
    printText(cs, "x", 0);
    // The window is back to all 5 rows, and the clear below must blank every one of them.
    mc.resize(10, 5);
    labelRows(mc);
    clearScreen(cs);
    for (int y = 0; y < 5; ++y) EXPECT_EQ(mc.rowText(y), blank(mc));
    EXPECT_EQ(mc.cursorY, 0);
}

TEST(ClearScreen, UnreadableAttributeGivesLightGreyAndNoConsoleClearsNothing) {
    MemoryConsole mc(10, 5);
    labelRows(mc);
    ConsoleState cs(mc);
    // The console is set up while its screen information is readable, and only then does reading
    // start to fail.
    setUpConsole(cs);
    mc.failScreenInfo = true;
    clearScreen(cs);
    // The rows are still blanked, with attribute 7 used because the current attribute could not be
    // read.
    EXPECT_EQ(mc.rowText(0), blank(mc));
    EXPECT_TRUE(rowAttributeIs(mc, 4, 7));

    MemoryConsole redirected(10, 5);
    labelRows(redirected);
    redirected.outputIsConsole = false;
    ConsoleState rs(redirected);
    clearScreen(rs);
    // When output is not a console, the clear fills no cell and places no cursor.
    EXPECT_EQ(redirected.counts.fills, 0);
    EXPECT_EQ(redirected.counts.cursorPlacements, 0);
}

TEST(ClearScreen, FillsFromTheLastRowUpAttributeBeforeCharacter) {
    // Records the row of each fill in call order, with a for an attribute fill and c for a
    // character fill.
    struct FillRecorder : MemoryConsole {
        using MemoryConsole::MemoryConsole;
        std::string order;
        bool fillCharacter(std::uint8_t ch, int count, int x, int y) override {
            order += 'c' + std::to_string(y);
            return MemoryConsole::fillCharacter(ch, count, x, y);
        }
        bool fillAttribute(std::uint16_t attribute, int count, int x, int y) override {
            order += 'a' + std::to_string(y);
            return MemoryConsole::fillAttribute(attribute, count, x, y);
        }
    } mc(10, 3);
    ConsoleState cs(mc);
    clearScreen(cs);
    // Rows 2, 1 and 0 are filled in turn, each attribute fill before its character fill.
    EXPECT_EQ(mc.order, "a2c2a1c1a0c0");
}

// --- Scrolling ----------------------------------------------------------------------

TEST(ScrollArea, WindowMovesDownOverBufferRowsBelowItWithoutCopying) {
    // A 40-row buffer with a 25-row window at the top, leaving 15 rows below the window.
    MemoryConsole mc(10, 40, 25);
    labelRows(mc);
    ConsoleState cs(mc);
    mc.cursorY = 24;
    // A newline on the window's last row moves the window down one row instead of copying content,
    // and the cursor goes to buffer row 25.
    write(cs, "\n");
    EXPECT_EQ(mc.windowTop, 1);
    EXPECT_EQ(mc.windowBottom, 25);
    EXPECT_EQ(mc.counts.blockScrolls, 0);
    EXPECT_EQ(mc.counts.fills, 0);
    EXPECT_EQ(mc.rowText(25), label(mc, 25));  // what the buffer held there
    EXPECT_EQ(mc.cursorY, 25);
    EXPECT_EQ(cs.bounds.top, 1);
}

TEST(ScrollArea, ContentScrollsAtTheBottomOfTheBufferWithTheWritesAttribute) {
    // The buffer and the window are both 25 rows, so nothing lies below the window.
    MemoryConsole mc(10, 25);
    labelRows(mc);
    mc.attribute = 0x2E;
    ConsoleState cs(mc);
    mc.cursorY = 24;
    // The content moves up one row, the freed bottom row is blanked with the current attribute
    // 0x2E, and the window stays where it is.
    write(cs, "\r\n");
    for (int y = 0; y < 24; ++y) EXPECT_EQ(mc.rowText(y), label(mc, y + 1)) << y;
    EXPECT_EQ(mc.rowText(24), blank(mc));
    EXPECT_TRUE(rowAttributeIs(mc, 24, 0x2E));
    EXPECT_EQ(mc.takeScrolledLines(), 1);
    EXPECT_EQ(mc.windowTop, 0);
    EXPECT_EQ(mc.cursorY, 24);
}

TEST(ScrollArea, ThreeLinesWithOneRowBelowMoveTheWindowThenTheContent) {
    // One spare row lies below the window: the first newline uses it by moving the window, and the
    // other two scroll the content.
    MemoryConsole mc(10, 26, 25);
    labelRows(mc);
    ConsoleState cs(mc);
    mc.cursorY = 24;
    write(cs, "\n\n\n");
    EXPECT_EQ(mc.windowTop, 1);
    EXPECT_EQ(mc.windowBottom, 25);
    // Two content scrolls shift the rows up by two, leaving rows 24 and 25 of the moved window
    // blank.
    EXPECT_EQ(mc.takeScrolledLines(), 2);
    for (int y = 0; y < 24; ++y) EXPECT_EQ(mc.rowText(y), label(mc, y + 2)) << y;
    EXPECT_EQ(mc.rowText(24), blank(mc));
    EXPECT_EQ(mc.rowText(25), blank(mc));
    EXPECT_EQ(mc.cursorY, 25);
    // The row the cursor started on is now three rows above it.
    EXPECT_EQ(mc.rowText(22), label(mc, 24));
}

TEST(ScrollArea, MoreLinesThanKeptRowsBlankEverythingUncovered) {
    MemoryConsole mc(10, 25);
    labelRows(mc);
    ConsoleState cs(mc);
    mc.cursorY = 24;
    // 20 newlines on a 25-row area keep 5 labelled rows, moved to the top, and blank the other 20.
    write(cs, std::string(20, '\n'));
    for (int y = 0; y < 5; ++y) EXPECT_EQ(mc.rowText(y), label(mc, y + 20)) << y;
    for (int y = 5; y < 25; ++y) EXPECT_EQ(mc.rowText(y), blank(mc)) << y;
    EXPECT_EQ(mc.cursorY, 24);
}

TEST(ScrollArea, AScrollOfTheWholeBufferOrMoreBlanksTheArea) {
    MemoryConsole mc(10, 25);
    labelRows(mc);
    ConsoleState cs(mc);
    mc.cursorY = 24;
    // 30 newlines exceed the 25 rows, so every row is blanked, and z is written at column 0 of the
    // last row.
    write(cs, std::string(30, '\n') + "z");
    for (int y = 0; y < 24; ++y) EXPECT_EQ(mc.rowText(y), blank(mc)) << y;
    EXPECT_EQ(mc.rowText(24), "z         ");
}

TEST(ScrollArea, PrintAreaThatIsNotTheWindowScrollsOnlyItsBand) {
    MemoryConsole mc(10, 40, 25);
    ConsoleState cs(mc);
    clearScreen(cs);  // the print area is fixed at 25 rows
    // The window grows to 30 rows after the print area was fixed at 25.
    mc.resize(10, 40, 30);
    write(cs, "");  // nothing to write: the bounds stay as they were read
    consoleWrite(cs, nullptr, 0, syncWhenEmpty);  // refreshes them
    // The refreshed bounds now reach row 29, so the 25-row print area is no longer the window.
    ASSERT_EQ(cs.bounds.bottom, 29);
    labelRows(mc);
    mc.attribute = 0x3C;
    mc.cursorX = 0;
    mc.cursorY = 24;
    // A newline on row 24, the area's last row, scrolls only rows 0 to 24; rows 25 to 39 keep
    // their labels and the window does not move.
    write(cs, "\r\n");
    for (int y = 0; y < 24; ++y) EXPECT_EQ(mc.rowText(y), label(mc, y + 1)) << y;
    EXPECT_EQ(mc.rowText(24), blank(mc));
    EXPECT_TRUE(rowAttributeIs(mc, 24, 0x3C));
    for (int y = 25; y < 40; ++y) EXPECT_EQ(mc.rowText(y), label(mc, y)) << y;
    EXPECT_EQ(mc.windowTop, 0);
    EXPECT_EQ(mc.counts.windowMoves, 0);
    EXPECT_EQ(mc.cursorY, 24);

    // More lines than the band holds blank the whole band.
    labelRows(mc);
    mc.cursorY = 24;
    // 25 newlines equal the band's height, so the whole band is blanked.
    write(cs, std::string(25, '\n'));
    for (int y = 0; y < 25; ++y) EXPECT_EQ(mc.rowText(y), blank(mc)) << y;
    for (int y = 25; y < 40; ++y) EXPECT_EQ(mc.rowText(y), label(mc, y)) << y;
}

TEST(ScrollArea, BandScrollOfMoreLinesThanKeptBlanksTheRowsBetween) {
    // The print area is fixed at 20 rows and the window then grows to 25, so the area scrolls as a
    // band over rows 0 to 19.
    MemoryConsole mc(10, 30, 20);
    ConsoleState cs(mc);
    clearScreen(cs);  // print area of 20 rows
    mc.resize(10, 30, 25);
    consoleWrite(cs, nullptr, 0, syncWhenEmpty);
    labelRows(mc);
    mc.cursorY = 19;
    // 15 newlines on the band's last row keep 5 rows, moved to rows 0 to 4, and blank rows 5 to
    // 19; rows 20 to 29 lie outside the band and do not change.
    write(cs, std::string(15, '\n'));
    for (int y = 0; y < 5; ++y) EXPECT_EQ(mc.rowText(y), label(mc, y + 15)) << y;
    for (int y = 5; y < 20; ++y) EXPECT_EQ(mc.rowText(y), blank(mc)) << y;
    for (int y = 20; y < 30; ++y) EXPECT_EQ(mc.rowText(y), label(mc, y)) << y;
}

TEST(ScrollArea, ShorterWindowKeepsPrintingInTheAreaBelowIt) {
    // A window made shorter after the area was fixed: the area reaches
    // below the window, is not the window, and scrolls as a band.
    MemoryConsole mc(10, 25);
    ConsoleState cs(mc);
    clearScreen(cs);
    // The window shrinks to 10 rows while the print area stays at 25.
    mc.resize(10, 25, 10);
    consoleWrite(cs, nullptr, 0, syncWhenEmpty);
    labelRows(mc);
    mc.cursorY = 24;
    // The newline on row 24 scrolls the 25-row band by one, q starts the freed row, and the window
    // stays at rows 0 to 9.
    write(cs, "\nq");
    EXPECT_EQ(mc.rowText(23), label(mc, 24));
    EXPECT_EQ(mc.rowText(24), "q         ");
    EXPECT_EQ(mc.windowTop, 0);
    EXPECT_EQ(mc.windowBottom, 9);
}

}  // namespace
}  // namespace console
