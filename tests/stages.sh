# The stages of the test command (tests/run_all.sh), one function each, run
# with `set -e` in the project's folder: a stage fails at its first failing
# step. A stage whose tools are missing says "skipped: " and why.

stage_plain() {
    echo "the program alone, without GoogleTest or Google Benchmark"
    # Without optimisation, the cheapest build that shows the program builds
    # on its own: the build stage compiles the same sources optimised.
    cmake -S . -B build-plain -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >build-plain.configure.log
    if ! grep -q "tests: skipped, GoogleTest not found" build-plain.configure.log ||
        ! grep -q "Benchmarks: skipped, Google Benchmark not found" build-plain.configure.log; then
        cat build-plain.configure.log
        echo "The configure without the test tools does not say that it skips the tests and benchmarks"
        return 1
    fi
    grep "skipped" build-plain.configure.log
    rm -f build-plain.configure.log
    cmake --build build-plain --target capitals
}

stage_build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAPITALS_TESTS=ON -DCAPITALS_BENCH=ON
    cmake --build build
    ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
}

stage_sanitize() {
    cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCAPITALS_SANITIZE=ON -DCAPITALS_TESTS=ON \
        -DCAPITALS_BENCH=OFF
    cmake --build build-sanitize
    ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs"
}

# ThreadSanitizer over what threads share (the key buffer and its lock, the
# terminal output's lock, the signal thread's events): the unit and pty
# tests, and the program on a terminal with Ctrl+C, a hang-up and the other
# signals, and resizes at the prompt and during the wait between rounds.
# Every report goes to build-tsan/reports/; a warning there fails the stage.
# The deliberate crash of the signals' test leaves a crash report, no warning.
stage_threads() {
    if ! command -v clang++ >/dev/null 2>&1; then
        echo "skipped: clang with ThreadSanitizer is not installed"
        return 0
    fi
    cmake -S . -B build-tsan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAPITALS_THREAD_SANITIZE=ON -DCAPITALS_TESTS=ON -DCAPITALS_BENCH=OFF
    cmake --build build-tsan --target capitals unit_tests pty_tests e2e_tests hostile_start refusing_poll
    reports=$PWD/build-tsan/reports
    rm -rf "$reports"
    mkdir -p "$reports"
    export TSAN_OPTIONS="log_path=$reports/report second_deadlock_stack=1"
    status=0
    # The idle test counts the process's wake-ups, and ThreadSanitizer's own
    # thread wakes it; the hostile starts test the start, not the threads.
    # Both are the other builds' to run.
    ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" -L 'unit|pty' \
        -E '^(refusing-poll|many-descriptors)\.|IdleWaitsWakeNobody' || status=1
    ctest --test-dir build-tsan --output-on-failure --no-tests=error \
        -R '^(e2e\.terminal_signals_test|e2e\.terminal_gone_test|TerminalResize\..*)$' || status=1
    unset TSAN_OPTIONS
    warned=$(grep -l "WARNING: ThreadSanitizer" "$reports"/* 2>/dev/null | wc -l)
    if [ "$warned" -gt 0 ]; then
        grep -h -A 30 "WARNING: ThreadSanitizer" "$reports"/* | head -n 200
        echo "ThreadSanitizer warned in $warned of its reports, in $reports"
        return 1
    fi
    echo "ThreadSanitizer: no warning; $(ls "$reports" | wc -l) crash report(s), from the signals test's deliberate crash"
    return $status
}

# Runs fuzz target $1 for 30 s over its corpus folders; a fault fails the
# stage with the input kept in build-fuzz/.
fuzzFor30Seconds() {
    target=$1
    shift
    if build-fuzz/fuzz/$target -max_total_time=30 -print_final_stats=1 -artifact_prefix=build-fuzz/ \
        "$@" >build-fuzz/$target.log 2>&1; then
        echo "$target:"
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" build-fuzz/$target.log
    else
        tail -n 40 build-fuzz/$target.log
        echo "The fuzzer found a fault in $target; the input is in build-fuzz/"
        return 1
    fi
}
stage_fuzz() {
    if ! command -v clang++ >/dev/null 2>&1; then
        echo "skipped: clang with libFuzzer is not installed"
        return 0
    fi
    cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCAPITALS_FUZZ=ON -DCAPITALS_TESTS=OFF \
        -DCAPITALS_BENCH=OFF
    cmake --build build-fuzz --target key_decoder_fuzz input_fields_fuzz line_editor_fuzz key_records_fuzz
    mkdir -p build-fuzz/fuzz/corpus build-fuzz/fuzz/renderer_corpus build-fuzz/fuzz/input_fields_corpus \
        build-fuzz/fuzz/line_editor_corpus build-fuzz/fuzz/key_records_corpus
    fuzzFor30Seconds key_decoder_fuzz build-fuzz/fuzz/corpus fuzz/corpus
    # Fields of more than 4,096 bytes need longer inputs than the default.
    fuzzFor30Seconds input_fields_fuzz -max_len=12000 build-fuzz/fuzz/input_fields_corpus fuzz/input_fields_corpus
    fuzzFor30Seconds line_editor_fuzz build-fuzz/fuzz/line_editor_corpus fuzz/line_editor_corpus
    fuzzFor30Seconds key_records_fuzz build-fuzz/fuzz/key_records_corpus fuzz/key_records_corpus
    if ! pkg-config --exists vterm 2>/dev/null; then
        echo "skipped: the renderer's fuzz run, as libvterm is not installed"
        return 0
    fi
    cmake --build build-fuzz --target renderer_fuzz
    fuzzFor30Seconds renderer_fuzz build-fuzz/fuzz/renderer_corpus
}

stage_windows() { sh tests/windows/run_windows_tests.sh build-windows; }
stage_arm64() { sh tests/platforms/arm64_linux.sh build-arm64; }
stage_static() { sh tests/platforms/static_linux.sh; }
stage_macos() { sh tests/platforms/macos.sh; }
