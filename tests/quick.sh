#!/bin/sh
# The quick loop: builds the program and the unit and pseudo-terminal test
# programs in build/ (configured as the test command's normal stage, the
# first time), then runs every test that needs neither tmux, nor Wine, nor a
# package build: `ctest -L 'unit|pty'`. Arguments go to ctest, so that
#   sh tests/quick.sh -R 'LineEditor\.'
# runs only the line editor's tests.
set -eu
cd "$(dirname "$0")/.."
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# Configured again when the folder was configured without the tests (say by
# the play command, before the test tools were installed).
if ! grep -q '^CAPITALS_TESTS:STRING=ON$' build/CMakeCache.txt 2>/dev/null; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAPITALS_TESTS=ON -DCAPITALS_BENCH=ON
fi
cmake --build build --parallel "$jobs" --target capitals unit_tests pty_tests typed_key_allocations_test \
    hostile_start refusing_poll
ctest --test-dir build -L 'unit|pty' --output-on-failure --no-tests=error -j "$jobs" "$@"
