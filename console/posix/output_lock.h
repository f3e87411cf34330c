// The terminal output's lock: a plain mutex that can also be waited for at
// most a time. The wait tries the mutex again every millisecond until the
// time is up, so that every lock and unlock is one the thread checkers see;
// a timed mutex's own timed wait is not seen by all of them, which then
// take the unlock that follows for one of a mutex never locked.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>

namespace console {

class OutputLock {
public:
    void lock() { mutex_.lock(); }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

    // True when the lock was taken within the limit; tried at least once.
    template <class Rep, class Period>
    bool try_lock_for(std::chrono::duration<Rep, Period> limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (mutex_.try_lock()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    std::mutex mutex_;
};

}  // namespace console
