// Random key strings through the line editor on the in-memory console, at a
// size, a window and a prompt the first bytes choose; the keys come a few at
// a time, whenever the editor waits. A small model of the edits follows the
// keys. Aborts when the accepted line is not the model's, when the cursor
// leaves the buffer or the window, when the screen does not show the prompt
// and the line where the model has them, when the answer field taken from
// the line breaks the field rules, or when keys after Enter are not left
// queued.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_frame.h"
#include "console/input_fields.h"
#include "console/line_input.h"
#include "console/memory/memory_console.h"
#include "console/screen_scroll.h"
#include "fuzz/byte_source.h"
#include "fuzz/field_rules.h"
#include "fuzz/key_queue_invariants.h"

namespace {

using namespace console;
using console::fuzzing::ByteSource;

[[noreturn]] void fail(const std::string& rule) {
    std::fprintf(stderr, "line editor: %s\n", rule.c_str());
    std::abort();
}

std::string extended(int code) { return {static_cast<char>(255), static_cast<char>(code)}; }

// A key string: printable bytes mostly, the editing keys often, now and
// then a control byte, any two-byte key string, Enter or a line feed.
std::string keyFrom(ByteSource& bytes) {
    static const char controls[] = {0, 1, 7, 11, 12, 26, 28, 31};
    static const int editing[] = {extendedDelete, extendedLeft, extendedRight, extendedHome,
                                  extendedEnd,    extendedUp,   extendedDown};
    const int k = bytes.next();
    if (k < 160) return std::string(1, static_cast<char>(32 + k));
    if (k < 168) return std::string(1, controls[k - 160]);
    if (k < 172) return "\t";
    if (k < 176) return "\b";
    if (k < 180) return "\x1b";
    if (k < 208) return extended(editing[(k - 180) / 4]);
    if (k < 212) {
        std::string key = extended(bytes.next());
        key[0] = static_cast<char>(bytes.next());  // not looked at
        return key;
    }
    if (k == 212) return "\r";
    if (k == 213) return "\n";
    return std::string(1, static_cast<char>(192 + k % 64));
}

// The line as the keys edit it, and where the console shows it: the text
// starts at cell start of the output (cells counted from the window's
// top-left cell as cleared, row after row), after the prompt; scrolled rows
// of the output have gone above the window.
struct EditModel {
    long long width;
    long long height;
    std::string prompt;
    long long start = 0;
    long long scrolled = 0;
    std::string text;
    std::size_t pos = 0;
    std::size_t longest = 0;  // cells the text covered at most
    std::size_t beeps = 0;
    bool accepted = false;
    // A cursor target fell above the window: from then on the cursor and
    // the screen no longer follow the text.
    bool lost = false;

    // Written cells below the window scroll it; a move onto the cell just
    // after its last one scrolls one row.
    void written() {
        const long long end = start + static_cast<long long>(text.size());
        if (!text.empty()) scrolled = std::max(scrolled, (end - 1) / width - (height - 1));
        longest = std::max(longest, text.size());
    }
    void movedTo(std::size_t to) {
        pos = to;
        if (pos == text.size() && start + static_cast<long long>(pos) == (scrolled + height) * width) ++scrolled;
    }
    void insert(const std::string& bytes) {
        const bool atEnd = pos == text.size();
        text.insert(pos, bytes);
        written();
        if (atEnd) {
            movedTo(text.size());
        } else {
            pos += bytes.size();
        }
    }
    void act(KeyCode key);
    std::uint8_t shown(long long cell) const {
        const long long at = cell - start;
        if (at >= 0 && at < static_cast<long long>(text.size())) return static_cast<std::uint8_t>(text[at]);
        if (at >= 0 && at < static_cast<long long>(longest)) return ' ';
        return cell < static_cast<long long>(prompt.size()) ? static_cast<std::uint8_t>(prompt[cell]) : ' ';
    }
};

void EditModel::act(KeyCode key) {
    const std::size_t w = static_cast<std::size_t>(width);
    if (key >= 32 && key <= 255) {
        insert(std::string(1, static_cast<char>(key)));
    } else if (key == 9) {
        insert(std::string(8 - pos % 8, ' '));
    } else if (key == 8) {
        if (pos > 0) text.erase(--pos, 1);
    } else if (key == extendedKey(extendedDelete)) {
        if (pos < text.size()) {
            text.erase(pos, 1);
        } else {
            ++beeps;
        }
    } else if (key == 27) {
        pos = 0;
        text.clear();
    } else if (key == extendedKey(extendedLeft)) {
        if (pos > 0) --pos;
    } else if (key == extendedKey(extendedRight)) {
        if (pos < text.size()) movedTo(pos + 1);
    } else if (key == extendedKey(extendedHome)) {
        pos = 0;
    } else if (key == extendedKey(extendedEnd)) {
        movedTo(text.size());
    } else if (key == extendedKey(extendedUp)) {
        if (pos >= w) pos -= w;
    } else if (key == extendedKey(extendedDown)) {
        if (pos + w <= text.size()) movedTo(pos + w);
    } else if (key == 13 || key == 10) {
        accepted = true;
        movedTo(text.size());  // the cursor goes past the end of the line
    }
    if (start + static_cast<long long>(pos) < scrolled * width) lost = true;
}

// The console, its state, the model and the keys handed to the editor.
struct EditorRun {
    MemoryConsole mc;
    ConsoleState cs{mc};
    EditModel model;
    bool geometryUsable;            // the editor uses the console's own size
    std::deque<std::string> given;  // handed out, not yet applied to the model

    EditorRun(int width, int bufferHeight, int windowHeight) : mc(width, bufferHeight, windowHeight) {
        const int shownHeight = mc.windowBottom - mc.windowTop + 1;
        geometryUsable = width > 1 && shownHeight > 1;
        model.width = geometryUsable ? width : 80;
        model.height = geometryUsable ? shownHeight : 25;
    }

    // The keys given so far, up to the one that ended the line, applied.
    void applyGiven() {
        while (!given.empty() && !model.accepted) {
            model.act(keyCodeFromString(given.front()));
            given.pop_front();
        }
    }
    void checkCursor() const;
    void checkScreen() const;
};

// The cursor stays in the buffer; on a console of a usable size, in the
// window too (a window of one row or one column is taken for a console of
// no usable size, and the editor's rows run on below it).
void EditorRun::checkCursor() const {
    if (mc.cursorX < 0 || mc.cursorX >= mc.bufferWidth || mc.cursorY < 0 || mc.cursorY >= mc.bufferHeight) {
        fail("cursor outside the buffer");
    }
    if (!geometryUsable) return;
    if (mc.cursorY < mc.windowTop || mc.cursorY > mc.windowBottom) fail("cursor outside the window");
    if (model.lost) return;
    const long long cell = model.start + static_cast<long long>(model.pos) - model.scrolled * model.width;
    if (mc.cursorX != cell % model.width || mc.cursorY - mc.windowTop != cell / model.width) {
        fail("cursor at " + std::to_string(mc.cursorX) + "," + std::to_string(mc.cursorY - mc.windowTop) +
             " instead of " + std::to_string(cell % model.width) + "," + std::to_string(cell / model.width));
    }
}

void EditorRun::checkScreen() const {
    if (!geometryUsable || model.lost) return;
    for (long long y = 0; y < model.height; ++y) {
        for (long long x = 0; x < model.width; ++x) {
            const std::uint8_t want = model.shown((model.scrolled + y) * model.width + x);
            if (mc.cell(static_cast<int>(x), mc.windowTop + static_cast<int>(y)).ch != want) {
                fail("screen differs at " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

// Where the editor starts after the prompt: the cell after it, or the
// prompt's last cell when the prompt ended in the window's last cell (the
// editor's first cursor placement ends the deferred wrap there).
void placeStart(EditModel& model) {
    const long long length = static_cast<long long>(model.prompt.size());
    if (length == 0) return;
    model.scrolled = std::max(0LL, (length - 1) / model.width - (model.height - 1));
    model.start = length == (model.scrolled + model.height) * model.width ? length - 1 : length;
}

// After Enter: the line is the model's and the screen shows it, the
// beeps and the cursor's visibility are right, the keys after Enter wait
// for the next reader, and the answer field follows the field rules.
void checkAcceptedLine(EditorRun& run, bool visibleBefore) {
    const std::string& line = run.cs.inputSource.lineText;
    if (!run.model.accepted) fail("a line accepted without Enter");
    if (line != run.model.text) fail("accepted line differs from the edits");
    if (run.mc.beeps.size() != run.model.beeps) fail("beeps differ from the Deletes at the end");
    if (run.mc.cursorVisible != visibleBefore) fail("cursor visibility not restored");
    run.checkCursor();
    run.checkScreen();
    std::deque<KeyCode> rest;
    for (const std::string& key : run.given) rest.push_back(keyCodeFromString(key));
    if (std::string fault = fuzzing::keyQueueFault(run.cs.keyBuffer, rest); !fault.empty()) fail(fault);
    std::string field;
    nextInputField(run.cs, field);
    const auto* s = reinterpret_cast<const std::uint8_t*>(line.data());
    if (field.size() > static_cast<std::size_t>(maxFieldLength) ||
        field != fuzzing::expectedField(s, line.size(), 0).target()) {
        fail("answer field differs from the field rules");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource bytes(data, size);
    static const int wide[] = {80, 132, 255, 256, 1000, 4096};
    const int w = bytes.next();
    const int width = w < 240 ? 1 + w % 40 : wide[w % 6];
    const int h = bytes.next();
    const int bufferHeight = std::max(1, std::min(h < 224 ? 1 + h % 16 : 17 + h % 64, 65536 / width));
    const int windowHeight = bytes.below(4) == 0 ? 1 + bytes.below(bufferHeight) : 0;
    EditorRun run(width, bufferHeight, windowHeight);
    const int promptLength = bytes.next16() % (2 * width * bufferHeight + 2);
    const bool questionMark = bytes.below(2) == 0;
    std::string prompt;
    for (int i = 0; i < promptLength; ++i) prompt += static_cast<char>('a' + i % 26);
    run.model.prompt = prompt + (questionMark ? "? " : "");
    placeStart(run.model);

    clearScreen(run.cs);
    const bool visibleBefore = run.mc.cursorVisible;
    const bool checkEachKey = static_cast<long long>(width) * bufferHeight <= 2048;
    run.mc.onIdle = [&] {
        // The editor waits: every key given so far was taken.
        if (std::string fault = fuzzing::keyQueueFault(run.cs.keyBuffer, {}); !fault.empty()) fail(fault);
        run.applyGiven();
        if (run.model.accepted) fail("the editor waits after the end of the line");
        if (!run.mc.cursorVisible) fail("cursor hidden while the editor waits");
        run.checkCursor();
        if (checkEachKey) run.checkScreen();
        const int count = bytes.empty() ? 0 : 1 + bytes.below(4);
        for (int i = 0; i < count; ++i) run.given.push_back(keyFrom(bytes));
        if (bytes.empty()) run.given.push_back("\r");
        for (const std::string& key : run.given) pushKey(run.cs.keyBuffer, keyCodeFromString(key));
    };
    beginInput(run.cs, prompt, questionMark ? withQuestionMark : 0, 0);
    run.applyGiven();

    checkAcceptedLine(run, visibleBefore);
    return 0;
}
