#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The public header as hosts compile it: header_host.c built with gcc and clang as C89, C99,
# C11 and C17 and as C++98, C++11, C++17 and C++20, each with -pedantic -Wall -Wextra -Werror,
# then run against the built module. The same host with 16-bit fields must not compile in any
# mode: the header checks the record's layout everywhere.
#   header_modes.sh <include dir> <qb_config_mpa.so>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
include=$1
module=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected="Quillbarrow MPEG-1/2 Audio Encoder Configuration Module, record 8192 bytes, audio_type at 4096"
failures=0

for tool in gcc g++ clang clang++; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# mode COMPILER LANGUAGE STANDARD
mode() {
    local cc=$1 lang=$2 std=$3 out="$work/host-$1-$3"
    local flags=(-std="$std" -pedantic -Wall -Wextra -Werror -I"$include" -x "$lang")
    if ! "$cc" "${flags[@]}" "$here/header_host.c" -o "$out" -ldl 2>"$work/errors"; then
        echo "FAIL: $cc -std=$std does not compile the header:"
        cat "$work/errors"
        failures=$((failures + 1))
        return
    fi
    local said
    said=$("$out" "$module") || { echo "FAIL: $cc -std=$std host ended with $?"; failures=$((failures + 1)); return; }
    [ "$said" = "$expected" ] || { echo "FAIL: $cc -std=$std host said '$said'"; failures=$((failures + 1)); return; }
    if "$cc" "${flags[@]}" -DQB_WRONG_LAYOUT -c "$here/header_host.c" -o "$work/wrong.o" 2>/dev/null; then
        echo "FAIL: $cc -std=$std accepts a record with 16-bit fields"
        failures=$((failures + 1))
        return
    fi
    echo "ok: $cc -std=$std"
}

for std in c89 c99 c11 c17; do
    mode gcc c "$std"
    mode clang c "$std"
done
for std in c++98 c++11 c++17 c++20; do
    mode g++ c++ "$std"
    mode clang++ c++ "$std"
done
[ "$failures" -eq 0 ] || { echo "FAIL: $failures modes"; exit 1; }
echo PASS
