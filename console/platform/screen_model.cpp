/*
 * Carries out the screen operations on a row-by-row vector of cells and keeps one byte of notes
 * per buffer row for a mirroring console. Each operation clips its request to the buffer, changes
 * the cells, and marks the rows that now differ, setting or clearing their filled-blank note.
 * Whole-buffer scrolls instead move the notes up with their rows and add to scrolledLines_. A
 * mirror reads rowChanged and the other queries, renders, then calls changesRendered to start the
 * notes again.
 */
#include "console/platform/screen_model.h"

#include <algorithm>
#include <utility>

namespace console {

ScreenSize clampedScreenSize(int width, int height) {
    return {std::clamp(width, 1, largestScreenWidth), std::clamp(height, 1, largestScreenHeight)};
}

// Every row starts changed, so the first render sends the whole buffer. windowBottom takes the
// window height cut to the buffer: width 80, height 25 and window 10 give rows 0 to 9, and a
// window of 0 or 40 gives rows 0 to 24.
ScreenModel::ScreenModel(int width, int bufferHeightRows, int windowHeight)
    : bufferWidth(clampedScreenSize(width, bufferHeightRows).width),
      bufferHeight(clampedScreenSize(width, bufferHeightRows).height),
      cells(static_cast<std::size_t>(bufferWidth) * static_cast<std::size_t>(bufferHeight)),
      windowBottom(std::min(windowHeight > 0 ? windowHeight : bufferHeight, bufferHeight) - 1),
      rowNotes_(static_cast<std::size_t>(bufferHeight), changedNote) {}

void ScreenModel::getScreenInfo(ScreenInfo& info) const {
    info.bufferWidth = bufferWidth;
    info.bufferHeight = bufferHeight;
    info.cursorX = cursorX;
    info.cursorY = cursorY;
    info.attribute = attribute;
    info.windowLeft = 0;
    info.windowTop = windowTop;
    info.windowRight = bufferWidth - 1;
    info.windowBottom = windowBottom;
}

bool ScreenModel::setCursorPosition(BufferCell cell) {
    if (!inBuffer(cell.column, cell.row)) return false;
    cursorX = cell.column;
    cursorY = cell.row;
    return true;
}

bool ScreenModel::setWindow(const CellRect& window) {
    if (window.left != 0 || window.right != bufferWidth - 1 || window.top < 0 || window.bottom >= bufferHeight ||
        window.top > window.bottom) {
        return false;
    }
    if (window.top != windowTop || window.bottom != windowBottom) {
        // The window's rows now show other buffer rows.
        noteEveryRowChanged();
        textSinceRender_ = true;
    }
    windowTop = window.top;
    windowBottom = window.bottom;
    return true;
}

// A negative x skips the bytes left of column 0: x = -3 and n = 5 write bytes 3 and 4 to columns 0
// and 1. Identical cells note nothing, and a write wholly past the row's end still succeeds.
bool ScreenModel::writeCells(int x, int y, const std::uint8_t* bytes, int n, std::uint16_t cellAttribute) {
    if (y < 0 || y >= bufferHeight) return false;
    bool changed = false;
    for (int i = std::max(0, -x); i < n && x + i < bufferWidth; ++i) {
        Cell& target = cell(x + i, y);
        const Cell written{bytes[i], cellAttribute};
        if (target == written) continue;
        target = written;
        changed = true;
    }
    // Text on a row ends its filled-blank state, so it no longer counts toward a window blanked by
    // fills.
    if (changed) {
        noteRowChanged(y);
        rowNotes_[static_cast<std::size_t>(y)] &= static_cast<std::uint8_t>(~filledBlankNote);
        textSinceRender_ = true;
    }
    return true;
}

int ScreenModel::wholeBufferScrollLines(const CellRect& source, int destX, int destY) const {
    // A move of the whole buffer up is what a terminal shows as a scroll.
    const int top = std::max(source.top, 0);
    // The source must span the full width and reach the last row, and its clipped top-left cell
    // must land on column 0, row 0. Rows 3 to 24 of a 25-row buffer moved to (0, 0) scroll 3
    // lines; a clipped top of 0 is no scroll.
    const bool whole = source.left <= 0 && source.right >= bufferWidth - 1 && source.bottom >= bufferHeight - 1 &&
                       destX + (0 - source.left) == 0 && destY + (top - source.top) == 0 && top > 0 &&
                       top < bufferHeight;
    return whole ? top : 0;
}

bool ScreenModel::scrollBlock(const CellRect& source, int destX, int destY, std::uint8_t fillChar,
                              std::uint16_t fillAttribute) {
    CellRect src{std::max(source.left, 0), std::max(source.top, 0), std::min(source.right, bufferWidth - 1),
                 std::min(source.bottom, bufferHeight - 1)};
    if (src.left > src.right || src.top > src.bottom) return false;
    const int scrolled = wholeBufferScrollLines(source, destX, destY);
    // The destination shifts by what was clipped, so each kept cell lands where it would have: a
    // source top of -2 with destY 5 becomes top 0 with destY 7.
    destX += src.left - source.left;
    destY += src.top - source.top;
    textSinceRender_ = true;
    const Cell fill{fillChar, fillAttribute};
    if (scrolled > 0) {
        // The rows keep their notes as they move up; the rows the scroll
        // does not fill from below are changed for a mirror that scrolled
        // too (it shows them blank).
        moveRows(src.top, src.bottom, 0, fill);
        // With 3 lines scrolled in 25 rows, the notes of rows 3 to 24 move to rows 0 to 21. Rows
        // 22 to 24 are reset, which drops any filled-blank note, and then marked changed.
        std::move(rowNotes_.begin() + scrolled, rowNotes_.end(), rowNotes_.begin());
        for (int y = bufferHeight - scrolled; y < bufferHeight; ++y) rowNotes_[static_cast<std::size_t>(y)] = 0;
        for (int y = bufferHeight - scrolled; y < bufferHeight; ++y) noteRowChanged(y);
        scrolledLines_ += scrolled;
        return true;
    }
    if (src.left == 0 && src.right == bufferWidth - 1 && destX == 0) {
        moveRows(src.top, src.bottom, destY, fill);
    } else {
        moveBlock(src, destX, destY, fill);
    }
    // Both the rows the block left and the rows it landed on are noted: source rows 2 to 4 moved
    // to row 6 mark rows 2 to 8, clipped to the buffer.
    const int first = std::max(std::min(src.top, destY), 0);
    const int last = std::min(std::max(src.bottom, destY + src.bottom - src.top), bufferHeight - 1);
    for (int y = first; y <= last; ++y) {
        noteRowChanged(y);
        rowNotes_[static_cast<std::size_t>(y)] &= static_cast<std::uint8_t>(~filledBlankNote);
    }
    return true;
}

void ScreenModel::moveRows(int top, int bottom, int destY, Cell fill) {
    // Whole rows are contiguous: they move as one range, overlapping or not;
    // rows that would land outside the buffer are lost.
    const auto width = static_cast<std::ptrdiff_t>(bufferWidth);
    // Only rows whose destination is inside the buffer are kept. Top 3 moved to destY -2 keeps
    // rows from 5 on, and row 5 lands on row 0. Rows 0 to 10 of 25 moved to row 20 keep rows 0 to
    // 4, which land on rows 20 to 24.
    const int keptTop = std::max(top, top - destY);
    const int keptBottom = std::min(bottom, bottom + (bufferHeight - 1 - (destY + bottom - top)));
    if (keptTop <= keptBottom && destY != top) {
        const auto from = cells.begin() + keptTop * width;
        const auto to = cells.begin() + (keptBottom + 1) * width;
        const auto landing = cells.begin() + (destY + keptTop - top) * width;
        // Upward moves copy forward and downward moves copy backward, so overlapping rows are read
        // before they are overwritten.
        if (destY < top) {
            std::move(from, to, landing);
        } else {
            std::move_backward(from, to, landing + (to - from));
        }
    }
    // The source rows that the block does not cover now take the fill.
    const int destBottom = destY + bottom - top;
    for (int y = top; y <= bottom; ++y) {
        if (y >= destY && y <= destBottom) continue;
        std::fill(cells.begin() + y * width, cells.begin() + (y + 1) * width, fill);
    }
}

void ScreenModel::moveBlock(const CellRect& src, int destX, int destY, Cell fill) {
    // Take the block, fill what it covered, then lay it down at the
    // destination: the cells the block vacates keep the fill.
    const int w = src.right - src.left + 1;
    const int h = src.bottom - src.top + 1;
    // The block is copied out first, so an overlapping destination in any direction still gets the
    // original cells.
    std::vector<Cell> block(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            block[static_cast<std::size_t>(y * w + x)] = cell(src.left + x, src.top + y);
            cell(src.left + x, src.top + y) = fill;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (inBuffer(destX + x, destY + y)) cell(destX + x, destY + y) = block[static_cast<std::size_t>(y * w + x)];
        }
    }
}

bool ScreenModel::fillCharacter(std::uint8_t ch, int count, int x, int y) {
    if (!inBuffer(x, y)) return false;
    const long long end = std::min(static_cast<long long>(y) * bufferWidth + x + std::max(count, 0),
                                   static_cast<long long>(bufferWidth) * bufferHeight);
    bool touchedWindowTop = false;
    // The run is split at row ends so that each row gets its own notes. Width 80, x 70, y 0 and
    // count 100 cover columns 70 to 79 of row 0, all of row 1 and columns 0 to 9 of row 2; only
    // row 1 can become filled blank.
    for (long long start = static_cast<long long>(y) * bufferWidth + x; start < end;) {
        const int row = static_cast<int>(start / bufferWidth);
        const long long rowEnd = std::min(end, static_cast<long long>(row + 1) * bufferWidth);
        bool changed = false;
        for (long long i = start; i < rowEnd; ++i) {
            Cell& target = cells[static_cast<std::size_t>(i)];
            changed = changed || target.ch != ch;
            target.ch = ch;
        }
        if (changed) noteRowChanged(row);
        std::uint8_t& notes = rowNotes_[static_cast<std::size_t>(row)];
        // A blank fill never sets textSinceRender_ and never clears a filled-blank note, even over
        // part of a row; a non-blank fill that changed the row does both.
        if (ch == ' ') {
            if (start == static_cast<long long>(row) * bufferWidth && rowEnd - start == bufferWidth) {
                notes |= filledBlankNote;
            }
        } else if (changed) {
            notes &= static_cast<std::uint8_t>(~filledBlankNote);
            textSinceRender_ = true;
        }
        touchedWindowTop = touchedWindowTop || row == windowTop;
        start = rowEnd;
    }
    if (ch == ' ' && touchedWindowTop) checkWindowBlankedByFills();
    return true;
}

// Uses the same range as fillCharacter. Attribute changes mark rows changed but leave the
// filled-blank notes and textSinceRender_ alone.
bool ScreenModel::fillAttribute(std::uint16_t cellAttribute, int count, int x, int y) {
    if (!inBuffer(x, y)) return false;
    const long long end = std::min(static_cast<long long>(y) * bufferWidth + x + std::max(count, 0),
                                   static_cast<long long>(bufferWidth) * bufferHeight);
    for (long long i = static_cast<long long>(y) * bufferWidth + x; i < end; ++i) {
        Cell& target = cells[static_cast<std::size_t>(i)];
        if (target.attribute == cellAttribute) continue;
        target.attribute = cellAttribute;
        noteRowChanged(static_cast<int>(i / bufferWidth));
    }
    return true;
}

void ScreenModel::checkWindowBlankedByFills() {
    // A window row below the rows that were filled (a window taller than
    // the print area) counts when it was blank already at the last render.
    for (int y = windowTop; y <= windowBottom; ++y) {
        const std::uint8_t notes = rowNotes_[static_cast<std::size_t>(y)];
        if ((notes & filledBlankNote) != 0) continue;
        // A row changed by anything but a blank fill ends the check with the flag as it was. The
        // flag is set only here and cleared only by changesRendered and resize.
        if ((notes & changedNote) != 0) return;
        for (int x = 0; x < bufferWidth; ++x) {
            if (cell(x, y).ch != ' ') return;
        }
    }
    windowBlankedByFills_ = true;
}

int ScreenModel::takeScrolledLines() {
    const int lines = scrolledLines_;
    scrolledLines_ = 0;
    return lines;
}

bool ScreenModel::scrollOutrunsRender(int lines) const {
    if (lines <= 0) return false;
    // With a 25-row window and 20 lines already scrolled, 6 more make 26, more than one render
    // sends.
    if (scrolledLines_ + lines > windowBottom - windowTop + 1) return true;
    // The top rows are the ones this scroll pushes off the buffer, so a change on any of them
    // would never be shown.
    for (int y = 0; y < lines && y < bufferHeight; ++y) {
        if (rowChanged(y)) return true;
    }
    return false;
}

void ScreenModel::noteRowChanged(int y) {
    rowNotes_[static_cast<std::size_t>(y)] |= changedNote;
    anyRowChanged_ = true;
}

void ScreenModel::noteEveryRowChanged() {
    for (std::uint8_t& notes : rowNotes_) notes |= changedNote;
    anyRowChanged_ = true;
}

void ScreenModel::changesRendered() {
    // When nothing was noted since the last render, the notes are kept, filled-blank ones
    // included.
    if (anyRowChanged_ || windowBlankedByFills_) std::fill(rowNotes_.begin(), rowNotes_.end(), std::uint8_t{0});
    anyRowChanged_ = false;
    textSinceRender_ = false;
    windowBlankedByFills_ = false;
    scrolledLines_ = 0;
}

void ScreenModel::resize(int width, int bufferHeightRows, int windowHeight) {
    const ScreenSize size = clampedScreenSize(width, bufferHeightRows);
    width = size.width;
    bufferHeightRows = size.height;
    // Rows are kept from the top, except that a buffer made shorter than the
    // cursor's row drops rows at the top instead, so that the cursor stays on
    // the text it was on, as a terminal keeps its bottom lines when it shrinks.
    const int dropped = std::max(0, cursorY - (bufferHeightRows - 1));
    std::vector<Cell> resized(static_cast<std::size_t>(width) * static_cast<std::size_t>(bufferHeightRows));
    for (int y = 0; y < std::min(bufferHeight - dropped, bufferHeightRows); ++y) {
        for (int x = 0; x < std::min(bufferWidth, width); ++x) {
            resized[static_cast<std::size_t>(y * width + x)] = cell(x, y + dropped);
        }
    }
    cursorY -= dropped;
    cells = std::move(resized);
    bufferWidth = width;
    bufferHeight = bufferHeightRows;
    const int height = std::min(windowHeight > 0 ? windowHeight : bufferHeightRows, bufferHeight);
    // The window keeps its top unless it would run past the new bottom: top 15, new height 20 and
    // window 10 give rows 10 to 19.
    windowTop = std::min(windowTop, bufferHeight - height);
    windowBottom = windowTop + height - 1;
    cursorX = std::min(cursorX, bufferWidth - 1);
    cursorY = std::min(cursorY, bufferHeight - 1);
    rowNotes_.assign(static_cast<std::size_t>(bufferHeight), changedNote);
    anyRowChanged_ = true;
    textSinceRender_ = true;
    windowBlankedByFills_ = false;
}

std::string ScreenModel::rowText(int y) const {
    std::string text;
    if (y < 0 || y >= bufferHeight) return text;
    for (int x = 0; x < bufferWidth; ++x) text.push_back(static_cast<char>(cell(x, y).ch));
    return text;
}

std::string ScreenModel::windowRowText(int row) const { return rowText(windowTop + row); }

}  // namespace console
