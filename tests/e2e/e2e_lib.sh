#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shared driver of the end-to-end tests: a private X server, mpa-config runs and key presses as a
# person at the keyboard would make them (XTEST events into the focused window).
# Source it with MPA_CONFIG (the mpa-config executable) and SOURCE_DIR set.
set -euo pipefail
# missing_tool REASON: exit 77 (skipped), or a failure where CI is set.
. "$(dirname "${BASH_SOURCE[0]}")/../common/missing_tool.sh"

DEADLINE=${E2E_DEADLINE:-30}

fail() {
    echo "FAIL: $*" >&2
    [ -n "${E2E_KEEP:-}" ] && echo "work folder kept: $work" >&2
    exit 1
}

need_tools() {
    local tool
    for tool in Xvfb xdotool xwininfo xprop xmessage; do
        command -v "$tool" >/dev/null || missing_tool "$tool is not installed"
    done
}

cleanup() {
    local pid
    for pid in ${started_pids:-}; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in ${started_pids:-}; do
        wait "$pid" 2>/dev/null || true
    done
    [ -z "${E2E_KEEP:-}" ] && rm -rf "$work"
    return 0
}

# Polls a shell condition until it holds or the deadline passes.
wait_until() {
    local what=$1
    shift
    local end=$((SECONDS + DEADLINE))
    until "$@"; do
        [ $SECONDS -lt $end ] || fail "timed out waiting for $what"
        sleep 0.05
    done
}

# output_is EXPECTED COMMAND...: whether COMMAND prints EXPECTED now. For wait_until, which runs
# its command again on every round: a "$(...)" among its own arguments is read once only.
output_is() {
    local want=$1
    shift
    [ "$("$@")" = "$want" ]
}

# output_at_least N COMMAND...: whether COMMAND prints a number of at least N now.
output_at_least() {
    local least=$1
    shift
    [ "$("$@")" -ge "$least" ]
}

# Starts Xvfb on a display that it picks itself (-displayfd), so tests may run in parallel.
start_x() {
    need_tools
    work=$(mktemp -d)
    started_pids=""
    trap cleanup EXIT
    mkdir -m 700 "$work/run"
    export XDG_RUNTIME_DIR="$work/run"
    Xvfb -displayfd 5 -nolisten tcp -noreset -screen 0 1024x768x24 5>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    started_pids="$started_pids $!"
    wait_until "the X server" test -s "$work/display"
    export DISPLAY=":$(head -1 "$work/display")"
    export QT_QPA_PLATFORM=xcb
    unset XAUTHORITY WAYLAND_DISPLAY
}

# start_dialog FILE [ARGS...]: runs "mpa-config dialog", waits for its window; sets DIALOG_PID
# and DIALOG_WIN.
start_dialog() {
    rm -f "$work/rc"
    (
        set +e
        "$MPA_CONFIG" dialog "$@" >"$work/out" 2>"$work/err"
        echo $? >"$work/rc"
    ) &
    DIALOG_PID=$!
    DIALOG_WIN=$(watch_dialog=1 window_of "the dialog" "Quillbarrow MPEG-1/2")
    focus "$DIALOG_WIN"
}

# window_of WHAT NAME-PATTERN: the id of the first visible window whose name matches.
window_of() {
    local what=$1 pattern=$2 id=""
    local end=$((SECONDS + DEADLINE))
    while :; do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -1 || true)
        [ -n "$id" ] && break
        [ -n "${watch_dialog:-}" ] && [ -f "$work/rc" ] &&
            fail "mpa-config ended before $what appeared: $(cat "$work/err")"
        [ $SECONDS -lt $end ] || fail "no window for $what"
        sleep 0.05
    done
    echo "$id"
}

window_gone() {
    ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

focus() {
    xdotool windowfocus --sync "$1"
}

# keys KEY...: key presses (XTEST, like a keyboard) into the window that has the focus.
keys() {
    xdotool key --delay 30 "$@"
}

# type_text TEXT: typed into the focused window.
type_text() {
    xdotool type --delay 10 "$1"
}

# wait_exit: waits for mpa-config to end and prints its exit code.
wait_exit() {
    wait_until "mpa-config to end" test -s "$work/rc"
    wait "$DIALOG_PID" 2>/dev/null || true
    cat "$work/rc"
}

dialog_running() {
    [ ! -f "$work/rc" ] && xdotool search --onlyvisible --name "Quillbarrow MPEG-1/2" >/dev/null
}

# geometry WIN: prints "x y width height" of the window's inside, in root coordinates.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                             /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

top_of() {
    geometry "$1" | cut -d' ' -f2
}

# shot NAME: a screenshot of the whole screen into the work folder (kept with E2E_KEEP=1).
shot() {
    [ -n "${E2E_KEEP:-}" ] && command -v import >/dev/null && import -window root "$work/$1.png"
    return 0
}

# The example settings with every line as mpa-config writes it, so that a save keeps each line.
example_copy() {
    cp "$SOURCE_DIR/examples/settings.cfg" "$1"
}

# setting FILE KEY: the value of KEY in the file's section "MPA Settings".
setting() {
    awk -v key="$2" '
        /^\[/ { insection = (tolower($0) ~ /^\[mpa settings\]/) }
        insection && $1 == key { sub(/^[^=]*= */, ""); sub(/ *#.*$/, ""); print; exit }' "$1"
}

expect_eq() {
    [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"
}
