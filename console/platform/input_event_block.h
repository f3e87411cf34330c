// Console input events read ahead in one block and handed out one at a
// time: a console whose queue gives up a block as fast as one event drains
// a paste of any size at the pace of the program.
#pragma once

#include "console/console_platform.h"

namespace console {

class InputEventBlock {
public:
    static constexpr int capacity = 512;

    // Whether events of the last block are still to be handed out.
    bool held() const { return next_ < count_; }
    // Where a new block is written, capacity records at most, before filled.
    InputRecord* room() { return records_; }
    // The first count records of room are the new block (count is cut to 0
    // to capacity), handed out from its first.
    void filled(int count);
    // The next event of the block; false, with record untouched, when none
    // is held.
    bool take(InputRecord& record);

    // Events handed out of the block and events in it.
    int next() const { return next_; }
    int count() const { return count_; }

private:
    InputRecord records_[capacity];
    int next_ = 0;
    int count_ = 0;
};

}  // namespace console
