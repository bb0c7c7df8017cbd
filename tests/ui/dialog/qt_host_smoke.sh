#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The example Qt host under a private X server: opens the dialog on a copy of the example
# settings, closes it with a key as a user would, and checks the host's result and file.
#   qt_host_smoke.sh <mpa-qt-host> <settings.cfg>
# Exit 77 (skipped) when no X server tools are installed; a failure instead when CI is set.
set -euo pipefail
. "$(dirname "$0")/../../common/missing_tool.sh"
host=$1
example=$2
for tool in xvfb-run Xvfb xauth xdotool; do
    command -v "$tool" >/dev/null || missing_tool "$tool is not installed"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Without its "original" key, so that a save after OK shows by adding it.
grep -v '^original ' "$example" > "$work/settings.cfg"
cp "$work/settings.cfg" "$work/original.cfg"

# One dialog run: waits for the window, gives it the keyboard, presses key; prints the result.
run_with_key() {
    local key=$1
    xvfb-run -a -n $((RANDOM % 20000 + 200)) -s "-screen 0 1024x768x24 -nolisten tcp" \
        bash -c '
            "$0" --open "$1" > "$2/result" &
            pid=$!
            win=$(timeout 60 xdotool search --sync --onlyvisible --name "Quillbarrow" | head -1)
            xdotool windowfocus --sync "$win" key "$3"
            wait $pid || true
        ' "$host" "$work/settings.cfg" "$work" "$key"
    cat "$work/result"
}

# Escape rejects: result 1001, the file untouched.
result=$(run_with_key Escape)
[ "$result" = 1001 ] || { echo "FAIL: Escape gave '$result'"; exit 1; }
cmp -s "$work/settings.cfg" "$work/original.cfg" || { echo "FAIL: file changed"; exit 1; }

# Return presses the default button, OK: result 1000, and the host saved the settings.
result=$(run_with_key Return)
[ "$result" = 1000 ] || { echo "FAIL: Return gave '$result'"; exit 1; }
grep -q '^original *= ' "$work/settings.cfg" || { echo "FAIL: settings not saved"; exit 1; }
echo "PASS"
