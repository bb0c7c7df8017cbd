#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install of this build to a plain prefix:
#   plain_prefix.sh SOURCE_DIR BUILD_DIR VERSION
# The module, companions and translations side by side in lib/, the programs in bin/, the
# headers in include/ (checked against plain-prefix.files); the installed mpa-config finds
# ../lib, and both example hosts build and run against the installed SDK alone.
set -euo pipefail

src=$1
build=$2
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v ffmpeg >/dev/null || fail "ffmpeg is not installed (scripts/setup.sh test installs it)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . -type f | sed 's|^\./|/|' | sort) >"$work/actual"
grep -v '^#' "$here/plain-prefix.files" | sort >"$work/expected"
diff -u "$work/expected" "$work/actual" || fail "the plain prefix's files differ from the layout"

out=$(env -i PATH=/usr/bin:/bin "$prefix/bin/mpa-config" info)
grep -qx "4: $version" <<<"$out" || fail "the installed mpa-config does not find ../lib"

ffmpeg -v error -nostdin -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1 -ac 2 \
    -c:a mp2 -b:a 224k "$work/tone.mp2"
bash "$here/example_hosts.sh" "$src" "$prefix" "$prefix/lib" "$prefix/lib" "$version" \
    "$work/tone.mp2"
