// The program's terminate handler: an escaped exception's message, then an
// abort; never a return.
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace __gnu_cxx {
// Declared here so the test can call the handler directly, without a real terminate.
void __verbose_terminate_handler();
}

namespace {

TEST(RuntimeTerminateDeathTest, SaysTheEscapedExceptionsMessageAndAborts) {
    EXPECT_EXIT(
        {
            try {
                // The handler is called inside the catch, so this exception is current and its
                // message is printed before the abort.
                throw std::runtime_error("the key buffer broke");
            } catch (...) {
                __gnu_cxx::__verbose_terminate_handler();
            }
        },
        ::testing::KilledBySignal(SIGABRT), "terminate called: the key buffer broke\n");
    EXPECT_EXIT(
        {
            try {
                // A thrown int has no standard message, so a fixed text is printed in its place.
                throw 7;
            } catch (...) {
                __gnu_cxx::__verbose_terminate_handler();
            }
        },
        ::testing::KilledBySignal(SIGABRT), "terminate called: not an exception of the standard library");
    // Called with no exception in flight.
    EXPECT_EXIT(__gnu_cxx::__verbose_terminate_handler(), ::testing::KilledBySignal(SIGABRT),
                "terminate called: no exception");
}

}  // namespace
