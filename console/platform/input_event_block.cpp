/*
 * Tracks how much of the read-ahead block holds events and hands its records out from the first
 * on.
 */
#include "console/platform/input_event_block.h"

namespace console {

void InputEventBlock::filled(int count) {
    count_ = count < 0 ? 0 : count > capacity ? capacity : count;
    next_ = 0;
}

bool InputEventBlock::take(InputRecord& record) {
    if (!held()) return false;
    record = records_[next_++];
    return true;
}

}  // namespace console
