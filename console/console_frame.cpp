/*
 * Brings the console up on first use, keeps its bounds and frozen print area in the shared
 * ConsoleState, and moves or reads the cursor in window cells. setUpConsole runs the two set-up
 * steps, and the handlesSetUp and boundsRead flags keep them from repeating. readBounds turns the
 * platform's screen info into bounds whose size consoleSize and freezePrintArea use. locateCursor
 * turns a window cell into a buffer cell through bounds.top and bounds.left before setCursor
 * places it.
 */
#include "console/console_frame.h"

namespace console {

// --- Set-up ----------------------------------------------------------------------

void setUpConsole(ConsoleState& cs) {
    setUpStandardHandles(cs);
    if (!cs.boundsRead) readBounds(cs);
}

void setUpStandardHandles(ConsoleState& cs) {
    if (cs.handlesSetUp) return;
    // The flag is set before the platform calls, so a failed mode read is not tried again.
    cs.handlesSetUp = true;
    cs.platform.fetchStandardHandles();
    std::uint32_t mode = 0;
    if (cs.platform.getInputMode(mode)) cs.platform.setInputMode(mode | enableProcessedInput);
}

// --- Bounds and print area ----------------------------------------------------------

void readBounds(ConsoleState& cs) {
    ScreenInfo info;
    // Set even when the query fails, so setUpConsole does not query again; the all-zero bounds
    // left then are rejected by boundsUsable.
    cs.boundsRead = true;
    if (!cs.platform.getScreenInfo(info)) {
        cs.bounds = ConsoleBounds{};
        return;
    }
    // Columns span the whole buffer and rows follow the window: a window over rows 100 to 124 of
    // an 80-wide buffer gives an 80 by 25 console.
    cs.bounds.left = 0;
    cs.bounds.top = static_cast<std::int16_t>(info.windowTop);
    cs.bounds.right = static_cast<std::int16_t>(info.bufferWidth - 1);
    cs.bounds.bottom = static_cast<std::int16_t>(info.windowBottom);
}

// A console one column wide or one row high counts as unusable, like the all-zero bounds.
bool boundsUsable(const ConsoleBounds& bounds) { return bounds.left != bounds.right && bounds.top != bounds.bottom; }

void readUnusableBoundsAgain(ConsoleState& cs) {
    if (!boundsUsable(cs.bounds)) readBounds(cs);
}

std::pair<int, int> consoleSize(const ConsoleState& cs) {
    if (!boundsUsable(cs.bounds)) return {80, 25};
    return {cs.bounds.right - cs.bounds.left + 1, cs.bounds.bottom - cs.bounds.top + 1};
}

void freezePrintArea(ConsoleState& cs) {
    if (cs.printArea.fixed) return;
    cs.printArea.fixed = true;
    cs.printArea.firstRow = 1;
    const int height = consoleSize(cs).second;
    cs.printArea.lastRow = height == 0 ? 25 : height;
}

// --- Cursor --------------------------------------------------------------------------

void setCursor(ConsoleState& cs, BufferCell cell) {
    cs.platform.setCursorPosition(cell);
    // Any deferred wrap is dropped, since the next byte goes to the cell just set.
    cs.pendingWrap = false;
}

WindowCell readCursor(ConsoleState& cs) {
    ScreenInfo info;
    if (!cs.platform.getScreenInfo(info)) return WindowCell{.row = 0, .column = 0};
    return WindowCell{.row = info.cursorY - cs.bounds.top + 1, .column = info.cursorX - cs.bounds.left + 1};
}

namespace {

// The cell locateCursor places the cursor in: the target, or the cursor's
// own cell where the target is outside or a coordinate is kept.
WindowCell placedCell(ConsoleState& cs, CursorTarget target) {
    const int width = consoleSize(cs).first;
    // A coordinate left out is never outside; only given ones are checked, rows against the print
    // area and columns against the width.
    const bool rowOutside = target.row && (*target.row < cs.printArea.firstRow || *target.row > cs.printArea.lastRow);
    const bool columnOutside = target.column && (*target.column < 1 || *target.column > width);
    if (!rowOutside && !columnOutside && target.row && target.column) {
        return WindowCell{.row = *target.row, .column = *target.column};
    }
    const WindowCell current = readCursor(cs);
    // One coordinate outside drops the whole target, so the in-range one is not applied either.
    if (rowOutside || columnOutside) return current;
    return WindowCell{.row = target.row.value_or(current.row), .column = target.column.value_or(current.column)};
}

}  // namespace

bool locateCursor(ConsoleState& cs, CursorTarget target, CursorVisibility visibility) {
    setUpConsole(cs);
    freezePrintArea(cs);
    bool wasVisible = false;
    const bool visibilityKnown = cs.platform.getCursorVisible(wasVisible);

    const WindowCell placed = placedCell(cs, target);

    if (visibility != CursorVisibility::keep) {
        const bool show = visibility == CursorVisibility::show;
        // The platform is asked only when the visibility would change or could not be read.
        if (!visibilityKnown || show != wasVisible) cs.platform.setCursorVisible(show);
    }
    // Window row 1 with bounds.top 100 lands on buffer row 100.
    setCursor(cs, BufferCell{.row = placed.row - 1 + cs.bounds.top, .column = placed.column - 1 + cs.bounds.left});
    cs.platform.present();
    return wasVisible;
}

}  // namespace console
