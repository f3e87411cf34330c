// What must hold for the key buffer whatever was pushed and taken: both
// indexes inside the ring, at most 511 keys held, and the keys held are the
// newest of those pushed and not yet taken, oldest first. Shared by the fuzz
// targets of the line editor (the keys after Enter stay queued) and of the
// key records' translation.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "console/key_buffer.h"

namespace console::fuzzing {

// Why the buffer does not hold exactly the newest 511 of expected, or empty.
inline std::string keyQueueFault(KeyBuffer& buffer, const std::deque<KeyCode>& expected) {
    const int read = buffer.readIndex;
    const int write = buffer.writeIndex;
    if (read < 0 || read >= keyBufferSlots || write < 0 || write >= keyBufferSlots) return "index outside the ring";
    const std::size_t held = static_cast<std::size_t>((write - read + keyBufferSlots) % keyBufferSlots);
    const std::size_t kept = expected.size() < keyBufferSlots - 1 ? expected.size() : keyBufferSlots - 1;
    if (held != kept) {
        return "the buffer holds " + std::to_string(held) + " keys instead of " + std::to_string(kept);
    }
    for (std::size_t i = 0; i < held; ++i) {
        const KeyCode key = buffer.slots[(static_cast<std::size_t>(read) + i) % keyBufferSlots];
        if (key != expected[expected.size() - kept + i]) return "key " + std::to_string(i) + " of the buffer differs";
    }
    return {};
}

}  // namespace console::fuzzing
