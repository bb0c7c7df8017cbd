#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# win32_host.exe under wine on Qt's windows platform, in a private X server (wine draws its
# windows there): the dialog over the host's own window, closed with Escape and with Return.
#   win32_host.sh WINE WIN32_HOST_EXE MODULE_DLL SETTINGS_CFG
# Then once more from a copy of the module's folder without Qt's platform plugin: the dialog
# entry answers 1 and the host goes on.
# Exit 77 (skipped) without Xvfb; a failure instead when CI is set.
set -euo pipefail
. "$(dirname "$0")/../common/missing_tool.sh"
wine=$1
host=$2
module=$3
settings=$4
command -v Xvfb >/dev/null || missing_tool "Xvfb is not installed"

# Nothing of Qt's may come from elsewhere than the module's folder: no platform or plugin path,
# no DLL folders.
unset WINEQT_QPA_PLATFORM WINEQT_PLUGIN_PATH WINEQT_QPA_PLATFORM_PLUGIN_PATH WINEPATH \
    QT_QPA_PLATFORM QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH
export WINEQT_FORCE_STDERR_LOGGING=1 WINEDEBUG=${WINEDEBUG:--all}

# A display number no X server here serves.
display=$((RANDOM % 2000 + 3100))
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
owned_prefix=""
cleanup() {
    # wine's desktop of the test's prefix goes before its X server does.
    [ -z "$owned_prefix" ] || WINEPREFIX=$owned_prefix wineserver -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -e /tmp/.X11-unix/X$display ] && break
    sleep 0.1
done
export DISPLAY=:$display

# A wine prefix of this test's own: wine's desktop process belongs to the first program that
# starts in a prefix and keeps that program's display, and the build's other tests run there
# without one.
export WINEPREFIX=${WINEPREFIX:?}-x11 WINEDLLOVERRIDES="mscoree,mshtml="
owned_prefix=$WINEPREFIX
# A run that was cut short may have left that desktop behind on its gone X server.
wineserver -k 2>/dev/null || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
fi

# The host's folder is not the module's: Qt has to find its plugins beside the module.
[ "$(dirname "$host")" != "$(dirname "$module")" ] || { echo "FAIL: host beside the module"; exit 1; }
status=0
timeout 120 "$wine" "$host" "Z:$module" "Z:$settings" | tr -d '\r' || status=$?

cp -r "$(dirname "$module")" "$work/module"
rm -rf "$work/module/platforms"
timeout 120 "$wine" "$host" "Z:$work/module/$(basename "$module")" "Z:$settings" --no-platform | tr -d '\r' ||
    status=1
exit $status
