#!/bin/sh
# The whole test command: every stage, each in a build folder of its own,
# with its output in build-logs/STAGE.log:
#   plain     the program alone, as a machine without the test tools builds it
#   build     the normal build with its unit, pty, e2e and package tests
#   sanitize  the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz      every input under libFuzzer, 30 s a target: the key decoder, the
#             renderer, the field reader, the line editor, the key records
#   threads   the unit, pty and terminal signal and resize tests under ThreadSanitizer
#   windows   the Windows build and zip, and their runs under Wine
#   arm64     64-bit ARM Linux: the unit and pty tests and a round under qemu-user
#   static    the static programs for any Linux, built twice, and a round of each
#   macos     the macOS build, x86_64 and arm64 (built only)
#
#   sh tests/run_all.sh [STAGE...]        (default: every stage)
#
# The stages run in four lanes side by side, so that the ones that mostly
# wait (Wine, tmux, qemu) overlap the ones that compute and the machine's
# cores stay busy: the program's own builds and tests; the static programs,
# whose Zig builds are the longest, then ThreadSanitizer's; macOS, then ARM;
# Windows. A stage that
# fails does not stop the others. At the end one line per stage gives its result
# and time, and the command fails naming every stage that failed.
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
logs=$root/build-logs
all="plain build sanitize fuzz threads windows arm64 static macos"
lanes="plain build sanitize fuzz|static threads|macos arm64|windows"

. "$root/tests/stages.sh"

[ $# -gt 0 ] || set -- $all
for stage in "$@"; do
    case " $all " in
    *" $stage "*) ;;
    *) echo "no stage \"$stage\"; the stages: $all" >&2; exit 2 ;;
    esac
done
chosen=" $* "
rm -rf "$logs"
mkdir -p "$logs"

now() { date +%s; }
# Runs stage $1 with its output in its log; notes its status and time.
runStage() {
    echo "== $1: started ($(date +%H:%M:%S))"
    t0=$(now)
    (set -e; "stage_$1") >"$logs/$1.log" 2>&1 </dev/null
    status=$?
    echo "$status $(($(now) - t0))" >"$logs/$1.result"
    if [ $status -eq 0 ]; then
        echo "== $1: passed in $(($(now) - t0)) s"
    else
        # In one write, so that the other lanes' lines do not cut into it.
        # The lines that name a failure come first, wherever they are in the
        # log, then the log's end.
        report=$(echo "== $1: FAILED in $(($(now) - t0)) s; its failures, then the end of build-logs/$1.log:"
            grep -E -A 3 '(^|[^A-Za-z])(FAILED|FAIL|Failed|failed|[Ee]rror)([^A-Za-z]|$)' "$logs/$1.log" | head -n 60 | sed "s/^/   $1! /"
            tail -n 60 "$logs/$1.log" | sed "s/^/   $1| /")
        printf '%s\n' "$report"
    fi
}
runLane() {
    for stage in $1; do
        case $chosen in *" $stage "*) runStage "$stage" ;; esac
    done
}

started=$(now)
laneIds=""
IFS='|'
for lane in $lanes; do
    IFS=' '
    runLane "$lane" &
    laneIds="$laneIds $!"
    IFS='|'
done
IFS=' '
trap 'kill $laneIds 2>/dev/null; exit 2' INT TERM HUP
wait

echo "== the stages (logs in build-logs/)"
failed=""
for stage in $all; do
    case $chosen in *" $stage "*) ;; *) continue ;; esac
    if [ -f "$logs/$stage.result" ]; then
        read -r status seconds <"$logs/$stage.result"
    else
        status=unrun seconds=0
    fi
    if [ "$status" = 0 ]; then
        result=passed
    else
        result=FAILED
        failed="$failed $stage"
    fi
    note=$(grep -h 'skipped: ' "$logs/$stage.log" 2>/dev/null | head -n 1)
    printf '   %-9s %-7s %5d s  %s\n' "$stage" "$result" "$seconds" "$note"
done
printf '   %-17s %5d s\n' "all told" "$(($(now) - started))"
if [ -n "$failed" ]; then
    echo "== FAILED:$failed"
    exit 1
fi
echo "== all stages passed"
