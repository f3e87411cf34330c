// The console's frame: its set-up at first use, its bounds and print area,
// the context of one console write, and the cursor's placement and reading.
// Everything above it (text output, scrolling, the line editor, key polling)
// stands on these.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "console/console_cells.h"
#include "console/console_state.h"

namespace console {

// --- Set-up ----------------------------------------------------------------------
//
// Two steps, each done once and never undone. setUpConsole is what every
// console operation calls first; the key pump, which needs no bounds, calls
// setUpStandardHandles alone.

// The console brought up: the standard handles set up, then the bounds read
// for the first time.
void setUpConsole(ConsoleState& cs);
// The standard handles fetched from the platform, and processed input added
// to the input mode when that mode can be read (every other bit kept).
void setUpStandardHandles(ConsoleState& cs);

// --- Bounds and print area ----------------------------------------------------------

// Reads the bounds from the console now; all zero when it cannot be queried.
// Every console write ends with it.
void readBounds(ConsoleState& cs);
// Whether the bounds describe a console at all; when not, output goes out as
// plain bytes.
bool boundsUsable(const ConsoleBounds& bounds);
// Reads the bounds again when they are not usable, since a console may be
// so for a while only (a window made one row high or one column wide, then
// larger again). Every write and clear calls it before it decides, so that
// a console usable again is written on and cleared again.
void readUnusableBoundsAgain(ConsoleState& cs);
// (width, height) from the bounds as last read; (80, 25) when not usable.
std::pair<int, int> consoleSize(const ConsoleState& cs);
// Freezes the print area at the window's height, once: it is never
// changed after.
void freezePrintArea(ConsoleState& cs);

// --- The context of one console write ---------------------------------------------

// Built afresh by every console-path write and discarded at its end.
struct ConsoleWriteContext {
    ConsoleState& state;
    // What the console reported when the write began (or the fallbacks of
    // 80 by 25 cells and attribute 7).
    int bufferWidth = 80;
    int bufferHeight = 25;
    std::uint16_t textAttribute = 7;
    bool areaIsWindow = false;
    // The print area in absolute cells and the cursor, both moved along by
    // the write as it wraps and scrolls.
    int areaLeft = 0;
    int areaTop = 0;
    int areaRight = 0;
    int areaBottom = 0;
    int cursorX = 0;
    int cursorY = 0;
};

// --- Cursor --------------------------------------------------------------------------

// Places the cursor in a buffer cell and clears the pending wrap.
void setCursor(ConsoleState& cs, BufferCell cell);
// The cursor's window cell; row 0, column 0 (a cell outside the window)
// when it cannot be read.
WindowCell readCursor(ConsoleState& cs);

// What locateCursor does with the cursor's visibility.
enum class CursorVisibility { hide, show, keep };

// Where locateCursor moves the cursor: a window cell of which either
// coordinate may be left out, to keep the cursor's own.
struct CursorTarget {
    std::optional<int> row = std::nullopt;
    std::optional<int> column = std::nullopt;
};

// Moves the cursor to the target. A target outside the print area's rows
// or the console's columns is not applied (the cursor stays in its cell);
// the visibility is applied either way. Every call places the cursor, so it
// cancels a pending wrap. Returns whether the cursor was visible before.
bool locateCursor(ConsoleState& cs, CursorTarget target, CursorVisibility visibility);
// locateCursor to a whole window cell.
inline bool locateCursor(ConsoleState& cs, WindowCell cell, CursorVisibility visibility) {
    return locateCursor(cs, CursorTarget{.row = cell.row, .column = cell.column}, visibility);
}
// locateCursor keeping both coordinates: the visibility alone is applied
// (and the cursor placed in its own cell). Returns whether it was visible.
inline bool applyCursorVisibility(ConsoleState& cs, CursorVisibility visibility) {
    return locateCursor(cs, CursorTarget{}, visibility);
}

}  // namespace console
