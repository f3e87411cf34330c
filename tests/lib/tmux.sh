# The tmux harness that the end-to-end, platform and Wine scripts source:
# a tmux server of the script's own (its socket name in $socket, set before
# the first call), panes started and started again when they did not start,
# and waits for what the screen shows. Times are in milliseconds.

tm() { tmux -L "$socket" "$@"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The screen of pane $1 (the current one when not given), as the user sees
# it: each line without its trailing blanks.
screen() { tm capture-pane -p ${1:+-t "$1"}; }
# Drops the blank lines at the end of its input.
trim_blank_tail() { sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

# Waits up to $2 ms for a screen line of pane $3 that matches the grep
# pattern $1 (that is exactly the text $1, for wait_for_line).
wait_for() {
    deadline=$(($(now_ms) + $2))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        screen ${3:-} | grep -q -- "$1" && return 0
        sleep 0.02
    done
    return 1
}
wait_for_line() {
    deadline=$(($(now_ms) + $2))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        screen ${3:-} | grep -qxF -- "$1" && return 0
        sleep 0.02
    done
    return 1
}

# Starts session $1 running command $2 in a pane of $3 by $4 cells (80 by 25
# when not given) that stays when its process ends, so that a run that did
# not start can still be read. Prints what tmux says when it cannot.
new_pane() {
    tm kill-session -t "$1" 2>/dev/null
    tm -f /dev/null new-session -d -s "$1" -x "${3:-80}" -y "${4:-25}" "$2" \; \
        set-option -t "$1" remain-on-exit on 2>&1
}
pane_dead() { [ "$(tm display-message -p -t "$1" '#{pane_dead}' 2>/dev/null)" = 1 ]; }

# Waits up to $3 ms until session $1 has started, as the command $2 (given
# the session) tells. Prints why not, when it has not: the session gone, the
# pane's process ended, or the time up, with what the pane shows.
wait_started() {
    deadline=$(($(now_ms) + $3))
    while :; do
        if ! tm has-session -t "$1" 2>/dev/null; then
            echo "its tmux session is gone"
            return 1
        fi
        $2 "$1" && return 0
        if pane_dead "$1"; then
            sleep 0.2
            echo "its command ended (status $(tm display-message -p -t "$1" '#{pane_dead_status}')) before it" \
                "started; the pane shows: $(screen "$1" | grep -v '^Pane is dead' | trim_blank_tail | tr '\n' '|')"
            return 1
        fi
        if [ "$(now_ms)" -gt "$deadline" ]; then
            echo "it had not started within $3 ms; the pane shows: $(screen "$1" | trim_blank_tail | tr '\n' '|')"
            return 1
        fi
        sleep 0.05
    done
}
# Starts session $1 with command $2 (new_pane, 80 by 25), runs command $5
# (given the session) when given, and waits up to $4 ms for it to start
# (wait_started, $3); a start that did not happen is said and made once
# more, after the script's own before_restart (when it defines one) has
# ended what the first left. Returns 1, with the reason in not_started, when
# the second did not start either.
start_pane() {
    attempt=1
    while :; do
        made=$(new_pane "$1" "$2")
        [ -z "$made" ] && [ -n "${5:-}" ] && $5 "$1"
        if [ -n "$made" ]; then
            not_started="tmux did not make the session: $made"
        elif not_started=$(wait_started "$1" "$3" "$4"); then
            return 0
        fi
        echo "   $1: did not start: $not_started"
        [ $attempt -eq 2 ] && return 1
        attempt=2
        command -v before_restart >/dev/null 2>&1 && before_restart "$1"
        echo "   $1: started again"
    done
}
