#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Outside hosts of the module, each under a private X server with a window manager (openbox),
# driven by key presses as a user would drive them:
#   hosts.sh <build dir> <source dir> <scenario>
# Scenarios: gtk, gtk_reenter, qt5, qt5_host_app, qt6_reenter, mpa_config_reenter.
# Exit 77 (skipped) when a tool is missing; a failure instead when CI is set.
set -euo pipefail
BUILD=$1
SOURCE_DIR=$2
scenario=$3
MPA_CONFIG=$BUILD/bin/mpa-config
MODULE=$BUILD/lib/qb_config_mpa.so
HOSTS=$BUILD/tests/hosts
source "$SOURCE_DIR/tests/e2e/e2e_lib.sh"
export LD_LIBRARY_PATH=$BUILD/lib
DIALOG_NAME="Quillbarrow MPEG-1/2"

# A window manager, as on a desktop: it frames windows, honours transient-for and gives focus.
start_wm() {
    command -v openbox >/dev/null || missing_tool "openbox is not installed"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    started_pids="$started_pids $!"
    wait_until "the window manager" wm_running
}

wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable
}

# start_host COMMAND...: runs a host whose stdout goes to $work/host.out; sets HOST_PID and,
# from its first line "window ID", HOST_WIN.
start_host() {
    : >"$work/host.out"
    "$@" >"$work/host.out" 2>"$work/host.err" &
    HOST_PID=$!
    started_pids="$started_pids $HOST_PID"
    wait_until "the host's window" grep -q '^window ' "$work/host.out"
    HOST_WIN=$(sed -n 's/^window //p' "$work/host.out" | head -1)
    wait_until "the host's window on the screen" viewable "$HOST_WIN"
}

# host_line PATTERN: waits for a line of the host's output matching PATTERN and prints it.
host_line() {
    wait_until "'$1' from the host (has: $(tr '\n' '|' <"$work/host.out"); $(tail -3 "$work/host.err" | tr '\n' '|'))" \
        grep -qs "$1" "$work/host.out"
    grep "$1" "$work/host.out" | tail -1
}

results() {
    sed -n 's/^result //p' "$work/host.out" | tr '\n' ' ' | sed 's/ $//'
}

result_count() {
    results | wc -w
}

dialogs_on_screen() {
    xdotool search --onlyvisible --name "$DIALOG_NAME" 2>/dev/null | wc -l
}

# open_dialog: presses Space on the host's focused button and waits for the dialog (DIALOG_WIN).
open_dialog() {
    focus "$HOST_WIN"
    keys space
    DIALOG_WIN=$(window_of "the dialog" "$DIALOG_NAME")
}

# check_over_host: the dialog is transient for the host's window and centred over it by the
# module's rule: x = (left + right) / 2 - width / 2, y likewise, of the inside rectangles.
check_over_host() {
    local transient
    transient=$(xprop -id "$DIALOG_WIN" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
    expect_eq "WM_TRANSIENT_FOR of the dialog" "$((transient))" "$((HOST_WIN))"
    read -r hx hy hw hh < <(geometry "$HOST_WIN")
    read -r dx dy dw dh < <(geometry "$DIALOG_WIN")
    expect_eq "dialog x over the host" "$dx" "$(((hx + hx + hw) / 2 - dw / 2))"
    expect_eq "dialog y over the host" "$dy" "$(((hy + hy + hh) / 2 - dh / 2))"
}

# close_with KEY EXPECTED N: a key into the dialog; the host's Nth result must be EXPECTED.
close_with() {
    focus "$DIALOG_WIN"
    keys "$1"
    wait_until "result $3" output_at_least "$3" result_count
    expect_eq "result after $1" "$(results | cut -d' ' -f"$3")" "$2"
    wait_until "the dialog to go" window_gone "$DIALOG_NAME"
}

# The host's own window works afterwards: text typed into its entry arrives.
check_host_takes_input() {
    focus "$HOST_WIN"
    keys shift+Tab
    type_text "after"
    keys Return
    expect_eq "the host's entry" "$(host_line '^entry ')" "entry after"
}

# Three calls in a row over the host's window: Escape, Return, Escape.
three_calls() {
    local i=1 key expected
    for key in Escape Return Escape; do
        expected=1001
        [ "$key" = Return ] && expected=1000
        open_dialog
        check_over_host
        close_with "$key" "$expected" "$i"
        i=$((i + 1))
    done
}

# While the dialog is open, a call from the host's event source answers 1, opens no second
# dialog, and the open dialog still works: Return gives 1000.
check_inner_refused() {
    local out=$1
    wait_until "the inner call" grep -qs '^inner ' "$out"
    expect_eq "inner call" "$(grep '^inner [0-9]' "$out")" "inner 1"
    expect_eq "inner record" "$(grep '^inner record' "$out")" "inner record unchanged 1"
    sleep 0.3
    expect_eq "dialogs on the screen" "$(dialogs_on_screen)" 1
}

scenario_gtk() {
    start_host env GDK_BACKEND=x11 "$HOSTS/gtk_host" "$MODULE" "$work/settings.cfg"
    three_calls
    check_host_takes_input
}

scenario_gtk_reenter() {
    start_host env GDK_BACKEND=x11 "$HOSTS/gtk_host" "$MODULE" "$work/settings.cfg" --reenter
    open_dialog
    check_inner_refused "$work/host.out"
    close_with Return 1000 1
    check_host_takes_input
}

scenario_qt5() {
    # The module's dialog library links Qt 6; in a Qt 5 process the two stay apart because every
    # Qt symbol it uses carries the Qt_6 version.
    if objdump -T "$BUILD/lib/qb_config_mpa_ui.so" | grep -q ' Qt_5'; then
        fail "the dialog library refers to Qt 5 symbols"
    fi
    start_host "$HOSTS/qt5_host" "$MODULE" "$work/settings.cfg"
    three_calls
    grep -q 'libQt5Widgets' "/proc/$HOST_PID/maps" || fail "Qt 5 is not in the host"
    grep -q 'libQt6Widgets' "/proc/$HOST_PID/maps" || fail "Qt 6 was not loaded for the dialog"
    check_host_takes_input
}

scenario_qt5_host_app() {
    # A Qt 5 application object is no Qt 6 one: refused, nothing shown, the host lives on.
    start_host "$HOSTS/qt5_host" "$MODULE" "$work/settings.cfg" --host-app
    focus "$HOST_WIN"
    keys space
    expect_eq "result" "$(host_line '^result ')" "result 1"
    expect_eq "dialogs on the screen" "$(dialogs_on_screen)" 0
    focus "$HOST_WIN"
    keys space
    wait_until "the second result" output_at_least 2 result_count
    expect_eq "results" "$(results)" "1 1"
    check_host_takes_input
    kill -0 "$HOST_PID" || fail "the Qt 5 host ended"
}

# run_with_reentry COMMAND...: the command with the preloaded timer that calls the entry again.
run_with_reentry() {
    QB_REENTER_MODULE=$MODULE QB_REENTER_OUT=$work/inner.out QB_REENTER_AFTER=1500 \
        LD_PRELOAD=$HOSTS/reenter_shim.so${LD_PRELOAD:+:$LD_PRELOAD} "$@"
}

# reenter_then_ok COMMAND...: runs the dialog host COMMAND with the re-entering timer, checks that
# the call made during the dialog was refused, then OK closes the dialog with exit code 0.
reenter_then_ok() {
    (
        set +e
        run_with_reentry "$@" >"$work/out" 2>"$work/err"
        echo $? >"$work/rc"
    ) &
    DIALOG_PID=$!
    DIALOG_WIN=$(watch_dialog=1 window_of "the dialog" "$DIALOG_NAME")
    check_inner_refused "$work/inner.out"
    focus "$DIALOG_WIN"
    keys Return
    expect_eq "exit code after OK" "$(wait_exit)" 0
}

scenario_qt6_reenter() {
    # The example Qt 6 host, HostApplicationFlag with its own application object.
    reenter_then_ok "$BUILD/bin/mpa-qt-host" --module "$MODULE" --open "$work/settings.cfg"
    expect_eq "result" "$(cat "$work/out")" 1000
}

scenario_mpa_config_reenter() {
    # mpa-config, whose dialog runs under the module's own application object.
    reenter_then_ok "$MPA_CONFIG" --module "$MODULE" dialog "$work/settings.cfg"
}

start_x
start_wm
example_copy "$work/settings.cfg"
"scenario_$scenario"
echo PASS
