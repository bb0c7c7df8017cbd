#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# win32_host.exe under wine on Qt's windows platform, in a private X server (wine draws its
# windows there): the dialog over the host's own window, closed with Escape and with Return.
#   win32_host.sh WINE WIN32_HOST_EXE MODULE_DLL SETTINGS_CFG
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
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e /tmp/.X11-unix/X$display ] && break
    sleep 0.1
done
export DISPLAY=:$display

# A wine prefix of this test's own: wine's desktop process belongs to the first program that
# starts in a prefix and keeps that program's display, and the build's other tests run there
# without one.
export WINEPREFIX=${WINEPREFIX:?}-x11 WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
fi

# The host's folder is not the module's: Qt has to find its plugins beside the module.
[ "$(dirname "$host")" != "$(dirname "$module")" ] || { echo "FAIL: host beside the module"; exit 1; }
status=0
"$wine" "$host" "Z:$module" "Z:$settings" | tr -d '\r' || status=$?
# wine's desktop of this prefix goes with the X server.
wineserver -k 2>/dev/null || true
exit $status
