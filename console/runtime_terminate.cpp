// What the program says when an exception escapes, which its own code never
// lets happen, before it aborts: the exception's message, without its type.
// GCC's C++ runtime has a handler of its own that also names the type,
// through the runtime's demangler; linked into the program, that handler
// brings 50 kB of code that start-up maps for nothing. This definition is
// the one the linker takes instead of the runtime's, in the builds that
// link the runtime into the program.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler();
}

void __gnu_cxx::__verbose_terminate_handler() {
    const char* what = "not an exception of the standard library";
    if (const std::exception_ptr escaped = std::current_exception()) {
        try {
            std::rethrow_exception(escaped);
        } catch (const std::exception& exception) {
            what = exception.what();
        } catch (...) {
        }
    } else {
        what = "no exception";
    }
    std::fprintf(stderr, "terminate called: %s\n", what);
    std::abort();
}
