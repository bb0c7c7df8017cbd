#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# mpa-config.exe under wine: info, set (twice: the second replaces the file), show, check,
# encode to a file and through standard input and output, import of what it encoded; the file
# names hold characters beyond the ANSI code page.
#   mpa_config_wine.sh WINE MPA_CONFIG_EXE [SOX]
set -euo pipefail
wine=$1
exe=$2
sox=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run() { "$wine" "$exe" "$@" | tr -d '\r'; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

info=$(run info)
grep -qx '5: QBPLATFORM_X64' <<<"$info" || fail "info: $info"

name='Überspielung ÄÖÜ 日本.cfg'
run set "$name" audio_type=4 audio_frequency=48000 audio_mode=0 audio_layer=2 psych_model=1 \
    audio_bitrate=11
run set "$name" audio_bitrate=12
[ -f "$name" ] || fail "set made no file named $name: $(ls -a)"
show=$(run show "$name")
for line in 'audio_type       = 4' 'audio_frequency  = 48000' 'audio_layer      = 2' \
            'psych_model      = 1' 'audio_bitrate    = 12'; do
    grep -qxF "$line" <<<"$show" || fail "show: no '$line' in: $show"
done
# Settings files end their lines as the system's text files do.
grep -q $'\r$' "$name" || fail "the settings file has no CRLF line ends"
check=$(run check "$name" 2>&1)
grep -qx 'accepted' <<<"$check" || fail "check: $check"

if [ -n "$sox" ]; then
    "$sox" -n -r 44100 -c 2 -b 16 tone.wav synth 1 sine 440
    out='Ausgabe 日本.mp2'
    run encode --quiet --settings "$name" tone.wav "$out" 2>/dev/null
    [ -s "$out" ] || fail "encode wrote nothing"
    "$wine" "$exe" encode --quiet --settings "$name" - - <tone.wav >piped.mp2 2>/dev/null
    cmp -s "$out" piped.mp2 || fail "the stream through standard output differs from the file"
    imported=$(run import "$out")
    grep -qxF 'audio_frequency  = 48000' <<<"$imported" || fail "import: $imported"
fi
leftover=$(ls -A | grep -v -e '^tone.wav$' -e '\.mp2$' -e '\.cfg$' || true)
[ -z "$leftover" ] || fail "files left behind: $leftover"
echo "mpa-config.exe under wine: info, set, show, check, encode, import as expected"
