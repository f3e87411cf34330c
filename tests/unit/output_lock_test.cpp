// The terminal output's lock: its timed wait gives up on a lock held
// throughout and takes one that is free.
#include "console/posix/output_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace console {
namespace {

using std::chrono::milliseconds;

TEST(OutputLock, TheTimedWaitTakesAFreeLockAndGivesUpOnAHeldOne) {
    OutputLock lock;
    ASSERT_TRUE(lock.try_lock_for(milliseconds(0)));  // free: taken at the first try
    lock.unlock();

    std::promise<void> held;
    std::promise<void> letGo;
    std::thread holder([&] {
        const std::lock_guard<OutputLock> guard(lock);
        held.set_value();
        letGo.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_FALSE(lock.try_lock_for(milliseconds(20)));
    std::unique_lock<OutputLock> waited(lock, std::defer_lock);
    EXPECT_FALSE(waited.try_lock_for(milliseconds(0)));
    EXPECT_FALSE(waited.owns_lock());
    letGo.set_value();
    holder.join();
    EXPECT_TRUE(waited.try_lock_for(milliseconds(0)));
}

}  // namespace
}  // namespace console
