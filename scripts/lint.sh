#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The style the repository declares, checked: every C and C++ source as .clang-format lays it out,
# and the checks of .clang-tidy over every source of the build in BUILD_DIR (default: build; it
# needs the compile_commands.json that the build writes).
#   scripts/lint.sh           both checks
#   scripts/lint.sh format    clang-format only
#   scripts/lint.sh tidy      clang-tidy only
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$here/build}
jobs=${JOBS:-$(nproc)}
what=${1:-all}
cd "$here"

sources() {
    git ls-files -z -- '*.c' '*.cpp' '*.h'
}

check_format() {
    echo "clang-format: checking $(sources | tr -cd '\0' | wc -c) files"
    sources | xargs -0 -n 32 -P "$jobs" clang-format --dry-run --Werror
}

check_tidy() {
    [ -f "$build/compile_commands.json" ] || {
        echo "lint.sh: $build/compile_commands.json is missing; build first" >&2
        exit 2
    }
    # The repository's own translation units, not the build's generated ones.
    local list
    list=$(python3 - "$build/compile_commands.json" "$here" <<'PY'
import json, sys
build, root = sys.argv[1], sys.argv[2] + "/"
seen = []
for entry in json.load(open(build)):
    f = entry["file"]
    if f.startswith(root) and not f.startswith(root + "build") and f not in seen:
        seen.append(f)
print("\n".join(seen))
PY
)
    echo "clang-tidy: checking $(wc -l <<<"$list") files"
    # Headers of this checkout count, the system's and the build's generated ones do not.
    local filter="^$here/(src|include|companions|host|tests|bench|fuzz|examples)/"
    # clang-tidy counts the warnings it did not show on every file; only the findings are kept.
    local log rc=0
    log=$(mktemp)
    tr '\n' '\0' <<<"$list" |
        xargs -0 -n 4 -P "$jobs" clang-tidy -p "$build" --quiet --header-filter="$filter" \
            >"$log" 2>&1 || rc=$?
    grep -v -E '^[0-9]+ warnings? generated\.$' "$log" || true
    rm -f "$log"
    return "$rc"
}

case "$what" in
all) check_format; check_tidy ;;
format) check_format ;;
tidy) check_tidy ;;
*) echo "usage: scripts/lint.sh [format|tidy]" >&2; exit 2 ;;
esac
echo "lint: clean"
