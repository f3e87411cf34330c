// The two ways the console services name a cell: in the screen buffer, or in
// the window. Each is its own type and names its row and column by field, so
// that a call can neither take one kind for the other nor swap the two
// coordinates: BufferCell{.row = y, .column = x}.
#pragma once

namespace console {

// A cell of the screen buffer: 0-based and absolute, row 0 being the
// buffer's first row wherever the window stands. The platform's cursor and
// the console writer work in these.
struct BufferCell {
    int row = 0;
    int column = 0;
    bool operator==(const BufferCell&) const = default;
};

// A cell of the console window: 1-based and relative to it, row 1 being the
// window's top row and column 1 the buffer's first column. The line editor
// works in these. A row of 0 or less lies above the window, one past its
// height below it: such a cell is named like any other, and the cursor
// operations decide what to do with it.
struct WindowCell {
    int row = 0;
    int column = 0;
    bool operator==(const WindowCell&) const = default;
};

}  // namespace console
