# The console run of the Windows tests, sourced by run_windows_tests.sh: the
# layer's own checks, then the program, in Wine's console inside an 80 by 25
# tmux pane. One whole round is
# typed with edits (Backspace, Left, Delete, Home and End, Tab), every echo
# and verdict is read off the screen, then the summary, a key for the next
# round, and Ctrl+C at the prompt.
#
# Wine's console does not give: the named Home and End keys of tmux (their
# escape sequences are sent instead), the Enhanced flag, resize events, the
# Beep's timing, the exit status after Ctrl+C, and the character of the
# Escape key (it arrives as a key without a character, which the key
# translation rightly ignores); none of these is checked here.

echo "== Console run in Wine's console, in tmux"
if ! command -v tmux >/dev/null 2>&1; then
    echo "   console checks skipped: tmux not installed"
    skipped="$skipped console"
    return 0 2>/dev/null || exit 0
fi

. "$root/tests/lib/tmux.sh"
cursorAt() { tm display-message -p -t capitals '#{cursor_x},#{cursor_y}'; }
capitalOf() { awk -F '\t' -v s="$1" '$1 == s { print $2 }' "$here/capital_table.tsv"; }
# The state that question $1 asks, once its header and question are on screen.
askedState() {
    screen capitals | awk -v h=" $1 of $2" 'prev == h && index($0, "Name the capital of ") == 1 { print substr($0, 21) } { prev = $0 }'
}
# The screen lines before the line that is exactly $1, nearest first: $2 of them.
linesBefore() {
    screen capitals | awk -v h="$1" -v k="$2" '{ line[NR] = $0 } $0 == h { at = NR } END { for (i = 1; i <= k; i++) print line[at - i] }'
}

consoleEnv="env WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='$WINEDLLOVERRIDES'"
# Every process of a run carries the run's name and this script's process id
# in DRILL_RUN (Wine hands its environment to the console process it starts
# too), so that what a run leaves behind is told apart from any other
# program's processes, those of these same tests run at the same time in
# another root (a chroot sees every process of the machine) included; $2,
# when given, picks those whose command line matches it.
runPids() {
    for p in /proc/[0-9]*; do
        grep -qz "^DRILL_RUN=$1@$$\$" "$p/environ" 2>/dev/null || continue
        [ -z "${2:-}" ] || tr '\0' ' ' <"$p/cmdline" 2>/dev/null | grep -q "$2" || continue
        echo "${p#/proc/}"
    done
}

# A session that lives through all the console runs: a tmux server ends with
# its last session, and a session started while it ends fails.
tm -f /dev/null new-session -d -s keeper -x 80 -y 25 "sleep 3600"

# A run has started when a screen line of its pane matches $startedWhen, or,
# with that empty, when a capitals.exe of the run runs.
runStarted() {
    if [ -n "$startedWhen" ]; then
        screen "$1" | grep -q -- "$startedWhen"
    else
        [ -n "$(runPids "$1" 'capitals\.exe')" ]
    fi
}
# What a run that did not start left is ended before it is started again.
before_restart() { for p in $(runPids "$1"); do kill -9 "$p" 2>/dev/null; done; }
# Starts session $1 with command $2 and waits up to $4 seconds for a screen
# line matching $3 (for a capitals.exe of the run, with $3 empty), started
# once more when it did not start (start_pane); $5 as start_pane's.
startSession() {
    startedWhen=$3
    start_pane "$1" "$2" runStarted $(($4 * 1000)) "${5:-}"
}

# The layer's own operations against Wine's console, read back with the
# console's calls.
checker=$build/tests/windows/windows_console_check.exe
if [ -f "$checker" ]; then
    # The check program writes its file from its start on; one that ends
    # with no file written never started, and is started again once.
    checkWritten() { [ -e "$work/console_check.txt" ]; }
    rm -f "$work/console_check.txt"
    summary=""
    if start_pane check "$consoleEnv DRILL_RUN=check@$$ wine '$checker' 'Z:$work/console_check.txt'" checkWritten 60000
    then
        deadline=$(($(now) + 60))
        while [ "$(now)" -le "$deadline" ] && ! grep -q 'passed, .* failed' "$work/console_check.txt" &&
            ! pane_dead check; do
            sleep 0.2
        done
        summary=$(grep 'passed, .* failed' "$work/console_check.txt" 2>/dev/null)
    fi
    tm kill-session -t check 2>/dev/null
    if [ -z "$summary" ] && [ ! -e "$work/console_check.txt" ]; then
        fail "console layer: the check program did not start, twice: $not_started"
    elif [ -z "$summary" ]; then
        fail "console layer: the check program gave no result"
    else
        grep '^FAILED' "$work/console_check.txt" | sed 's/^FAILED: /  FAILED: console layer: /'
        checksPassed=${summary%% passed*}
        checksFailed=${summary#*passed, }
        checksFailed=${checksFailed%% failed*}
        passed=$((passed + checksPassed))
        failed=$((failed + checksFailed))
        echo "  console layer against Wine's console: $summary"
    fi
else
    fail "console layer: no $checker"
fi

# A burst of 100 keys (a paste) that reaches the console the moment the first
# question is drawn is shown once: "? " and 100 w's over two rows. The burst
# leaves as soon as the question's bytes reach the pane, which is when a
# console that has not yet taken its terminal's keyboard lets the terminal
# echo the keys a second time; ten fresh runs.
burstRuns=10
burstBad=0
wRow=$(printf '%080d' 0 | tr 0 w)
expectedBurst=$(printf '? %s\n%s' "$(printf '%s' "$wRow" | cut -c 3-)" "$(printf '%s' "$wRow" | cut -c 1-22)")
burstStarts=0
i=0
while [ $i -lt $burstRuns ]; do
    i=$((i + 1))
    # The keys leave once the question is drawn; a run whose program never
    # drew it did not start, and is started again once.
    burstKeys() {
        tm pipe-pane -t "$1" -o "grep -a -q -m 1 'Name the capital' && tmux -L '$socket' send-keys -t $1 -N 100 w"
    }
    if ! startSession burst "sleep 0.2; $consoleEnv DRILL_RUN=burst@$$ wine '$exe'" '^Name the capital of ' 60 burstKeys
    then
        burstStarts=$((burstStarts + 1))
        tm kill-session -t burst 2>/dev/null
        continue
    fi
    got=""
    deadline=$(($(now) + 60))
    while [ "$(now)" -le "$deadline" ]; do
        got=$(screen burst | sed -n '3,$p' | trim_blank_tail)
        [ "$(printf '%s' "$got" | tr -cd w | wc -c)" -ge 100 ] && break
        pane_dead burst && break
        sleep 0.2
    done
    sleep 1
    got=$(screen burst | sed -n '3,$p' | trim_blank_tail)
    if [ "$got" != "$expectedBurst" ]; then
        burstBad=$((burstBad + 1))
        [ $burstBad -eq 1 ] && printf '%s\n' "    run $i shows:" "$got" | sed 's/^/    /'
    fi
    tm kill-session -t burst 2>/dev/null
done
if [ $burstStarts -gt 0 ]; then
    fail "console: the burst check's program did not start in $burstStarts of $burstRuns runs, twice each"
elif [ $burstBad -eq 0 ]; then
    pass "console: a burst of 100 keys at the first question is drawn once ($burstRuns of $burstRuns fresh runs)"
else
    fail "console: a burst of 100 keys at the first question is drawn wrong in $burstBad of $burstRuns fresh runs"
fi

# The round is played by the installed program when the installer put one
# in place (msi_checks.sh), else by the build's.
consoleExe=${consoleExe:-$exe}
echo "   console: the round played by $consoleExe"
consoleStart=$(now)
if ! startSession capitals "$consoleEnv DRILL_RUN=capitals@$$ wine '$consoleExe'" '^ 1 of 50$' 90; then
    fail "console: the program did not start, twice: $not_started"
    return 0 2>/dev/null || exit 1
fi
sleep 0.5
echo "   console: first question after $(($(now) - consoleStart)) s"

# The first screen: header, question, the "? " prompt with the cursor after
# it, and nothing else.
first=$(screen capitals)
state=$(askedState 1 50)
expectedFirst=$(printf ' 1 of 50\nName the capital of %s\n?' "$state")
if [ -n "$state" ] && [ -n "$(capitalOf "$state")" ] &&
    [ "$(printf '%s\n' "$first" | trim_blank_tail)" = "$expectedFirst" ] &&
    [ "$(cursorAt)" = "2,2" ]; then
    pass "console: first screen (header, question, \"? \" prompt, cursor after it)"
else
    fail "console: first screen"
    printf '%s\n' "$first" | head -n 5 | sed 's/^/    /'
    echo "    cursor at $(cursorAt)"
fi

# The round: question n is answered in way n mod 5.
#   1: typed with a slip undone by Backspace                 -> right
#   2: its end typed first, Home, its start, End              -> right
#   3: typed with one byte too many, Left and Delete          -> right
#   4: typed in small letters, Left, one byte inserted        -> wrong
#   0: Tab, the capital, a comma and more                     -> right (first field)
n=1
total=50
right=0
missed=""
verdictsOk=1
while [ $n -le $total ]; do
    state=$(askedState $n $total)
    capital=$(capitalOf "$state")
    if [ -z "$capital" ]; then
        fail "console: question $n shows no known state"
        screen capitals | sed 's/^/    /'
        verdictsOk=0
        break
    fi
    head=${capital%?}
    last=${capital#"$head"}
    case $((n % 5)) in
    1)
        tm send-keys -t capitals -l "${head}q"
        tm send-keys -t capitals BSpace
        tm send-keys -t capitals -l "$last"
        echo_="? $capital"
        answer=$capital
        ;;
    2)
        start=$(printf '%s' "$capital" | cut -c 1-2)
        rest=$(printf '%s' "$capital" | cut -c 3-)
        tm send-keys -t capitals -l "$rest"
        tm send-keys -t capitals Escape '[H'
        if [ $n -eq 2 ]; then
            sleep 0.5
            at=$(cursorAt)
            case $at in
            2,*) pass "console: Home puts the cursor at the start of the answer" ;;
            *) fail "console: after Home the cursor is at $at" ;;
            esac
        fi
        tm send-keys -t capitals -l "$start"
        tm send-keys -t capitals Escape '[F'
        echo_="? $capital"
        answer=$capital
        ;;
    3)
        tm send-keys -t capitals -l "${capital}Z"
        tm send-keys -t capitals Left DC
        echo_="? $capital"
        answer=$capital
        ;;
    4)
        lower=$(printf '%s' "$capital" | tr 'A-Z' 'a-z')
        lowerHead=${lower%?}
        lowerLast=${lower#"$lowerHead"}
        tm send-keys -t capitals -l "$lower"
        tm send-keys -t capitals Left
        tm send-keys -t capitals -l "Q"
        echo_="? ${lowerHead}Q${lowerLast}"
        answer=wrong
        ;;
    0)
        tm send-keys -t capitals Tab
        tm send-keys -t capitals -l "$capital, $state"
        echo_="?         $capital, $state"
        answer=$capital
        ;;
    esac
    tm send-keys -t capitals Enter
    if [ $n -lt $total ]; then next=" $((n + 1)) of $total"; else next="Study round over!"; fi
    if ! wait_for_line "$next" 30000 capitals; then
        fail "console: no \"$next\" after answering question $n"
        screen capitals | sed 's/^/    /'
        verdictsOk=0
        break
    fi
    if [ "$answer" = "$capital" ]; then
        right=$((right + 1))
        expected=$(printf 'Correct!\n%s' "$echo_")
        above=2
    else
        missed="$missed$state , $capital
"
        expected=$(printf 'Correct answer is %s\nIncorrect\n%s' "$capital" "$echo_")
        above=3
    fi
    # Wine's console repaints the terminal row by row, in an order of its
    # own: the next header may show before the rows above it are painted.
    # The rows are read again for up to 2 s before they count as wrong.
    got=$(linesBefore "$next" $above)
    tries=0
    while [ "$got" != "$expected" ] && [ $tries -lt 8 ]; do
        sleep 0.25
        got=$(linesBefore "$next" $above)
        tries=$((tries + 1))
    done
    if [ "$got" != "$expected" ]; then
        fail "console: question $n ($state), way $((n % 5)): echo and verdict"
        printf '%s\n' "    expected (nearest first):" "$expected" "    got:" "$got" | sed 's/^/    /'
        verdictsOk=0
    fi
    n=$((n + 1))
done
[ $verdictsOk -eq 1 ] && pass "console: $total answers typed with edits, each echo and verdict as typed ($right right)"

# The summary and the missed list, as the bottom of the screen shows them.
if [ $verdictsOk -eq 1 ] && wait_for_line "Press a key to play again" 10000 capitals; then
    sleep 0.3
    expected=$(printf 'Study round over!\n %dof %dcorrect.\nMissed:\n%sPress a key to play again' \
        "$right" "$total" "$missed")
    got=$(screen capitals | awk '{ line[NR] = $0 } $0 == "Study round over!" { at = NR } END { for (i = at; i <= NR; i++) print line[i] }' |
        trim_blank_tail)
    if [ "$got" = "$expected" ]; then
        pass "console: summary \" ${right}of ${total}correct.\" and the missed list in the order asked"
    else
        fail "console: summary"
        printf '%s\n' "    expected:" "$expected" "    got:" "$got" | sed 's/^/    /'
    fi
    at=$(cursorAt)
    if [ "$at" = "0,24" ]; then
        pass "console: the cursor waits at the start of the bottom row"
    else
        fail "console: after the round the cursor is at $at, not 0,24"
    fi

    # Any key starts the next round on a cleared screen; the ten missed states
    # are asked again for sure, the others half the time.
    tm send-keys -t capitals -l "k"
    deadline=$(($(now) + 20))
    header=""
    while [ "$(now)" -le "$deadline" ]; do
        header=$(screen capitals | head -n 1)
        case $header in " 1 of "*) break ;; esac
        sleep 0.2
    done
    sleep 0.5
    count=${header#" 1 of "}
    rows=$(screen capitals | trim_blank_tail | wc -l)
    case $header in
    " 1 of "*)
        if [ "$count" -ge $((total - right)) ] && [ "$count" -le "$total" ] && [ "$rows" -eq 3 ]; then
            pass "console: a key starts the next round on a cleared screen (\"$header\")"
        else
            fail "console: next round: header \"$header\", $rows rows on screen"
            screen capitals | head -n 5 | sed 's/^/    /'
        fi
        ;;
    *)
        fail "console: no next round after a key"
        screen capitals | sed 's/^/    /'
        ;;
    esac
fi

# Ctrl+C at the prompt ends the program at once, printing nothing more.
before=$(screen capitals)
tm send-keys -t capitals C-c
deadline=$(($(now) + 30))
dead=0
while [ "$(now)" -le "$deadline" ]; do
    [ "$(tm display-message -p -t capitals '#{pane_dead}' 2>/dev/null)" = "1" ] && { dead=1; break; }
    sleep 0.2
done
if [ $dead -eq 1 ]; then
    pass "console: Ctrl+C at the prompt ends the program"
    [ "$(screen capitals | trim_blank_tail)" = "$(printf '%s\n' "$before" | trim_blank_tail)" ] ||
        echo "   (note: the pane changed when the program ended)"
else
    fail "console: the program still runs 30 s after Ctrl+C"
    screen capitals | sed 's/^/    /'
    ps -ef | grep "[c]apitals\.exe" | sed 's/^/    /'
fi
tm kill-session -t capitals 2>/dev/null
echo "   console: done after $(($(now) - consoleStart)) s"
