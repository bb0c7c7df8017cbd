#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the wine prefix the Windows build's tests run in, unless it is there already, and waits
# until wine has finished setting it up.
#   wine_prefix.sh WINE PREFIX
set -euo pipefail
wine=$1
export WINEPREFIX=$2 WINEDEBUG=-all
# No offer to install wine's Mono and Gecko: nothing here needs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init
fi
wineserver -w
echo "wine prefix: $WINEPREFIX"
