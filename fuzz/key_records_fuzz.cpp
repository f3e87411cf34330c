// Random console input records (key events with any virtual key, scan code,
// character, control state, press or release and repeat count, and the
// other event types) through the Windows layer's event block and the key
// translation, with a keyboard layout whose map the bytes may bend. The
// records are pumped twice: one at a time, and all at once in blocks of a
// size the first byte chooses. Aborts when a key string is not empty, one
// byte or 255 and an extended code of the tables; when a record yields more
// than one key or a key it cannot yield; when a record is lost or read
// twice, or the block or the key buffer is left unsound; or when the keys
// depend on how the records were pumped.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "console/key_polling.h"
#include "console/key_tables.h"
#include "console/memory/memory_console.h"
#include "console/platform/input_event_block.h"
#include "console/platform/key_events.h"
#include "console/platform/us_layout.h"
#include "fuzz/byte_source.h"
#include "fuzz/key_queue_invariants.h"

namespace {

using namespace console;
using console::fuzzing::ByteSource;

[[noreturn]] void fail(const std::string& rule, std::size_t record) {
    std::fprintf(stderr, "key records: %s (record %zu)\n", rule.c_str(), record);
    std::abort();
}

// The console's input queue handed to the services as the Windows layer
// hands it: a read takes up to a block of the queued records into the
// event block when the block is used up, then one record of the block.
class RecordConsole final : public MemoryConsole {
public:
    std::deque<InputRecord> queued;
    int blockLimit = InputEventBlock::capacity;
    std::size_t handedOut = 0;
    // Layout values that differ from the US layout's (dead keys, values
    // beyond a byte), by virtual key.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> bentMap;

    bool peekInput(bool& pending) override {
        pending = block_.held() || !queued.empty();
        return true;
    }
    bool readInput(InputRecord& record) override {
        if (!block_.held()) {
            const int count = static_cast<int>(std::min<std::size_t>(queued.size(), blockLimit));
            if (count == 0) return false;
            std::copy_n(queued.begin(), count, block_.room());
            queued.erase(queued.begin(), queued.begin() + count);
            block_.filled(count);
        }
        const bool taken = block_.take(record);
        if (block_.next() < 0 || block_.next() > block_.count() || block_.count() > InputEventBlock::capacity) {
            fail("event block left unsound", handedOut);
        }
        if (taken) ++handedOut;
        return taken;
    }
    std::uint32_t mapVirtualKeyToChar(std::uint16_t virtualKey) override {
        for (const auto& [key, value] : bentMap) {
            if (key == virtualKey) return value;
        }
        return unshiftedCharacter(virtualKey);
    }
    bool blockHeld() const { return block_.held(); }

private:
    InputEventBlock block_;
};

// A record of the kind given: a key event mostly, on a key of the layout or any key, with
// any modifiers; now and then another event type.
InputRecord recordFrom(ByteSource& bytes, int kind) {
    static const std::uint16_t otherTypes[] = {mouseEventType, windowBufferSizeEventType, menuEventType, focusEventType,
                                               0};
    static const std::uint32_t flags[] = {0,
                                          shiftPressed,
                                          leftCtrlPressed,
                                          rightCtrlPressed,
                                          leftAltPressed,
                                          rightAltPressed,
                                          enhancedKey,
                                          leftAltPressed | leftCtrlPressed};
    InputRecord record;
    if (kind >= 240) {
        record.eventType = otherTypes[kind % 5];
        return record;
    }
    KeyEvent& key = record.key;
    if (kind < 96) {
        key = typedCharacterPress(static_cast<std::uint8_t>(bytes.next()));
    } else if (kind < 144) {
        key.virtualKey = static_cast<std::uint16_t>(vkNumpad0 + bytes.below(10));
        key.scanCode = static_cast<std::uint16_t>(71 + bytes.below(13));
    } else {
        key.virtualKey = static_cast<std::uint16_t>(bytes.next16());
        key.scanCode = static_cast<std::uint16_t>(kind < 200 ? bytes.below(lastTableScanCode + 1) : bytes.next16());
        key.character = static_cast<std::uint8_t>(bytes.below(3) == 0 ? 0 : bytes.next());
    }
    const int modifiers = bytes.next();
    key.controlState |= flags[modifiers % 8] | flags[(modifiers >> 3) % 8];
    if (modifiers >= 192) key.controlState = static_cast<std::uint32_t>(bytes.next16()) << (modifiers % 17);
    key.keyDown = (modifiers & 64) == 0;
    const int repeat = bytes.below(8);
    key.repeatCount = static_cast<std::uint16_t>(repeat < 5 ? 1 : repeat == 5 ? 0 : bytes.next16());
    return record;
}

// The extended codes the tables hold.
std::set<int> tableCodes() {
    std::set<int> codes;
    for (const EnhancedKeyRow& row : EnhancedKeyTable) {
        for (const KeyEntry& entry : row.columns) {
            if (entry.kind == KeyEntry::Kind::extended) codes.insert(entry.value);
        }
    }
    for (const auto& row : ScanCodeTable) {
        for (const KeyEntry& entry : row) {
            if (entry.kind == KeyEntry::Kind::extended) codes.insert(entry.value);
        }
    }
    return codes;
}

// Why a key string is not empty, one byte, or 255 and a table code.
std::string keyStringFault(const std::string& key) {
    static const std::set<int> codes = tableCodes();
    if (key.size() <= 1) return {};
    if (key.size() != 2 || static_cast<std::uint8_t>(key[0]) != extendedKeyPrefix) return "key string of a wrong shape";
    if (codes.count(static_cast<std::uint8_t>(key[1])) == 0) return "extended code not in the tables";
    return {};
}

// Why the keys one record yielded break the rules of its kind, or empty.
std::string recordKeysFault(const InputRecord& record, const std::vector<std::string>& keys, std::uint32_t altBefore,
                            std::uint32_t altAfter) {
    if (keys.size() > 1) return "more than one key from one record";
    const KeyEvent& e = record.key;
    const bool ignored = record.eventType != keyEventType || (e.keyDown && e.repeatCount == 0);
    if (ignored) return keys.empty() && altAfter == altBefore ? "" : "an ignored record changed the keys";
    if (keys.empty() || keys[0].size() != 1) {
        return !keys.empty() && !e.keyDown ? "a release yielded an extended key" : "";
    }
    const auto byte = static_cast<std::uint8_t>(keys[0][0]);
    const bool fromAltNumber = altBefore != 0 && byte == altBefore % 256 && altAfter == 0;
    if (!e.keyDown) return fromAltNumber ? "" : "a release yielded a key other than the Alt number";
    static const std::set<int> tableBytes = {13, 10, 47, 63};
    const bool fromTable = (e.controlState & enhancedKey) != 0 && e.character == 0 && tableBytes.count(byte) != 0;
    if (byte != e.character && !fromTable && !fromAltNumber) return "a press yielded a byte it does not carry";
    return {};
}

std::vector<std::string> pollAll(ConsoleState& cs) {
    std::vector<std::string> keys;
    for (std::string key = pollKey(cs); !key.empty(); key = pollKey(cs)) keys.push_back(key);
    return keys;
}

using LayoutMap = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

// The records pumped one at a time, each one's keys checked on their own;
// returns the keys and sets altNumber to the Alt number left.
std::deque<KeyCode> pumpOneByOne(const std::vector<InputRecord>& records, const LayoutMap& bentMap,
                                 std::uint32_t& altNumber) {
    RecordConsole single;
    single.bentMap = bentMap;
    ConsoleState one(single);
    std::deque<KeyCode> keysSoFar;
    for (std::size_t i = 0; i < records.size(); ++i) {
        single.queued.push_back(records[i]);
        const std::uint32_t altBefore = one.altNumber;
        const std::vector<std::string> keys = pollAll(one);
        for (const std::string& key : keys) {
            if (std::string fault = keyStringFault(key); !fault.empty()) fail(fault, i);
            keysSoFar.push_back(keyCodeFromString(key));
        }
        if (std::string fault = recordKeysFault(records[i], keys, altBefore, one.altNumber); !fault.empty()) {
            fail(fault, i);
        }
    }
    if (single.handedOut != records.size() || !single.queued.empty() || single.blockHeld()) {
        fail("records lost or read twice", records.size());
    }
    altNumber = one.altNumber;
    return keysSoFar;
}

// The records pumped all at once, in blocks of at most blockLimit: the same
// keys, the newest 511 of them queued, and the same Alt number left.
void pumpInBlocks(const std::vector<InputRecord>& records, const LayoutMap& bentMap, int blockLimit,
                  const std::deque<KeyCode>& expected, std::uint32_t altNumber) {
    RecordConsole whole;
    whole.bentMap = bentMap;
    whole.blockLimit = blockLimit;
    whole.queued.assign(records.begin(), records.end());
    ConsoleState all(whole);
    keyAvailable(all);
    if (whole.handedOut != records.size() || !whole.queued.empty() || whole.blockHeld()) {
        fail("records lost or read twice in blocks", records.size());
    }
    if (std::string fault = fuzzing::keyQueueFault(all.keyBuffer, expected); !fault.empty()) {
        fail(fault, records.size());
    }
    if (all.altNumber != altNumber) fail("Alt number depends on the blocks", records.size());
    for (const std::string& key : pollAll(all)) {
        if (std::string fault = keyStringFault(key); !fault.empty()) fail(fault, records.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource bytes(data, size);
    const int blockLimit = 1 + bytes.below(InputEventBlock::capacity);
    LayoutMap bentMap;
    for (int i = bytes.below(4); i > 0; --i) {
        const auto key = static_cast<std::uint16_t>(bytes.next() | 0x40);
        bentMap.emplace_back(key, static_cast<std::uint32_t>(bytes.next16()) << (bytes.below(2) * 16) | bytes.next());
    }
    std::vector<InputRecord> records;
    while (!bytes.empty()) {
        // Kind 239 repeats the last record, up to 511 times: enough keys
        // to fill the key buffer.
        const int kind = bytes.next();
        if (kind == 239 && !records.empty()) {
            records.insert(records.end(), 1 + bytes.next() * 2, InputRecord(records.back()));
        } else {
            records.push_back(recordFrom(bytes, kind));
        }
    }
    std::uint32_t altNumber = 0;
    const std::deque<KeyCode> keys = pumpOneByOne(records, bentMap, altNumber);
    pumpInBlocks(records, bentMap, blockLimit, keys, altNumber);
    return 0;
}
