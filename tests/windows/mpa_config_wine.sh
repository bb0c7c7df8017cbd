#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# mpa-config.exe under wine gives the Linux build's answers. Each command runs in both builds, in
# a folder of each's own holding files of the same names, and standard output, standard error and
# the exit code must agree once Windows' CRs are gone: info; set on a name beyond the ANSI code
# page, twice (the second replaces the file, whose text then agrees, with CRLF line ends on
# Windows); show; import of ffmpeg-made .mp2 and .mpg files and of a stream over 4 GiB; check;
# encode to a file and a batch. On Windows alone: encode through standard input and output
# gives the file's bytes (no LF became CR LF, no Ctrl-Z ended the input), an encode stopped by
# Ctrl-C (SIGINT, which wine turns into one) or killed leaves no file, no temporary or lock file
# is left, and dialog is not refused for want of DISPLAY.
#   mpa_config_wine.sh WINE MPA_CONFIG_EXE LINUX_MPA_CONFIG FFMPEG
set -euo pipefail
# shellcheck source=tests/common/missing_tool.sh
. "$(dirname "$0")/../common/missing_tool.sh"
wine=$1
exe=$2
linux=$3
ffmpeg=${4:-}
[ -x "$linux" ] || missing_tool "the Linux build's mpa-config ($linux) is not built"
if [ -z "$ffmpeg" ] || [ ! -x "$ffmpeg" ]; then
    missing_tool "ffmpeg is not installed"
fi
command -v truncate >/dev/null || missing_tool "truncate is not installed"
# A prefix of the build's own, never ~/.wine.
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$exe")/.." && pwd)/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# English messages in both, whatever the machine's locale.
export LC_ALL=C.UTF-8
unset LANGUAGE LC_MESSAGES LANG

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/win" "$work/lin"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
onWindows() { (cd "$work/win" && "$wine" "$exe" "$@"); }
onLinux() { (cd "$work/lin" && "$linux" "$@"); }
# Both in their folders; a file made for a command goes into both.
inBoth() { cp "$@" "$work/win/" && cp "$@" "$work/lin/"; }

# Runs mpa-config ARGS... in both builds; their answers must agree.
same() {
    local w=0 l=0
    onWindows "$@" >"$work/w.out" 2>"$work/w.err" || w=$?
    onLinux "$@" >"$work/l.out" 2>"$work/l.err" || l=$?
    tr -d '\r' <"$work/w.out" >"$work/w.out.lf"
    tr -d '\r' <"$work/w.err" >"$work/w.err.lf"
    if [ "$w" != "$l" ] || ! cmp -s "$work/w.out.lf" "$work/l.out" ||
        ! cmp -s "$work/w.err.lf" "$work/l.err"; then
        echo "mpa-config $*: Windows (exit $w) and Linux (exit $l) differ:" >&2
        diff -u "$work/l.out" "$work/w.out.lf" >&2 || true
        diff -u "$work/l.err" "$work/w.err.lf" >&2 || true
        fail "mpa-config $*"
    fi
    answer=$(cat "$work/l.out")
}

same info
grep -qx '5: QBPLATFORM_X64' <<<"$answer" || fail "info: $answer"

# Settings under a name that an 8-bit stat or fopen cannot reach: the second set must load what
# the first saved and replace the file.
name='Überspielung ÄÖÜ 日本.cfg'
same set "$name" audio_type=4 audio_frequency=48000 audio_mode=0 audio_layer=2 psych_model=1 \
    audio_bitrate=11
[ -f "$work/win/$name" ] || fail "set made no file named $name: $(ls -A "$work/win")"
same set "$name" audio_bitrate=12 original=1
same show "$name"
grep -qxF 'audio_type       = 4' <<<"$answer" || fail "the second set lost the first's keys"
grep -qF 'audio_bitrate    = 12' <<<"$answer" || fail "show: $answer"
same show --json "$name"
tr -d '\r' <"$work/win/$name" | cmp -s - "$work/lin/$name" ||
    fail "the settings files differ: $(diff <(tr -d '\r' <"$work/win/$name") "$work/lin/$name")"
# Every line ends as Windows' text files do.
if grep -qv $'\r$' "$work/win/$name"; then
    fail "a line of the settings file has no CRLF end: $(od -c "$work/win/$name" | head)"
fi
same check "$name"
grep -qx 'accepted' <<<"$answer" || fail "check: $answer"
same check --json "$name"
# The encoder library's messages in the user's language, through gui_mpa_localize beside the
# module ("Framegröße"): the language from the locale's environment on both.
LC_ALL=de_DE.UTF-8 same check "$name"
grep -q 'Framegröße' <<<"$answer" || fail "check in German: $answer"

# Media files that ffmpeg made.
make() { "$ffmpeg" -hide_banner -loglevel error -nostdin -y "$@"; }
make -f lavfi -i sine=frequency=440:duration=2:sample_rate=48000 -ac 2 -c:a mp2 -b:a 192k \
    "$work/Spur 日本.mp2"
make -f lavfi -i color=c=black:s=64x48:r=25:d=1 -f lavfi -i sine=frequency=330:duration=1:sample_rate=44100 \
    -ac 2 -c:v mpeg1video -c:a mp2 -b:a 224k -f mpeg "$work/Film ÄÖÜ.mpg"
inBoth "$work/Spur 日本.mp2" "$work/Film ÄÖÜ.mpg"
for media in 'Spur 日本.mp2' 'Film ÄÖÜ.mpg'; do
    same import "$media"
    grep -q 'audio_layer      = 2' <<<"$answer" || fail "import $media: $answer"
    same import --json "$media"
    same show "$media"
done

# A stream over 4 GiB, sparse: frames at its start and its end, nothing between. The stream
# library reads its head; its size in 32 bits would be 300 bytes, less than one frame.
big="$work/Strom über 4 GiB.mp2"
size=$((4294967296 + 300))
cp "$work/Spur 日本.mp2" "$big"
truncate -s "$size" "$big"
tail=$(stat -c %s "$work/Spur 日本.mp2")
dd if="$work/Spur 日本.mp2" of="$big" bs=64K seek=$((size - tail)) oflag=seek_bytes conv=notrunc \
    status=none
same import "../Strom über 4 GiB.mp2"
grep -qF 'audio_bitrate    = 10 (192 kbit/s)' <<<"$answer" || fail "import of 4 GiB: $answer"
same import --json "../Strom über 4 GiB.mp2"
rm -f "$big"

# Encoding: the check's lines, the notes and the outputs agree. Layer II streams differ in bits
# between the two C runtimes (libtwolame's floating point), not in their frames.
make -f lavfi -i sine=frequency=440:duration=3:sample_rate=48000 -ac 2 "$work/Ton 日本.wav"
make -f lavfi -i sine=frequency=550:duration=2:sample_rate=44100 -ac 1 "$work/Zweiter Ton.wav"
inBoth "$work/Ton 日本.wav" "$work/Zweiter Ton.wav"
out='Ausgabe 日本.mp2'
same encode --jobs 3 --settings "$name" 'Ton 日本.wav' "$out"
[ -s "$work/win/$out" ] || fail "encode wrote nothing"
[ "$(stat -c %s "$work/win/$out")" = "$(stat -c %s "$work/lin/$out")" ] ||
    fail "the encoded streams' sizes differ"
same import "$out"
grep -qxF 'audio_frequency  = 48000 (MPEG-1)' <<<"$answer" || fail "import of the output: $answer"
mkdir "$work/win/stapel" "$work/lin/stapel"
same encode --quiet --jobs 2 --settings "$name" -o stapel 'Ton 日本.wav' 'Zweiter Ton.wav'
same encode --jobs 2 --settings "$name" -o stapel 'Ton 日本.wav' 'Zweiter Ton.wav'
for f in 'Ton 日本.mp2' 'Zweiter Ton.mp2'; do
    [ "$(stat -c %s "$work/win/stapel/$f")" = "$(stat -c %s "$work/lin/stapel/$f")" ] ||
        fail "the batch's $f differs in size"
done

# A Windows path's folders end at "\" as well: the batch names its output after the file alone.
mkdir "$work/win/stapel2" "$work/win/quelle"
cp "$work/Ton 日本.wav" "$work/win/quelle/"
onWindows encode --quiet --settings "$name" -o stapel2 'quelle\Ton 日本.wav' 2>"$work/w.err" ||
    fail "a batch of a backslashed path: $(cat "$work/w.err")"
[ -s "$work/win/stapel2/Ton 日本.mp2" ] || fail "a batch of a backslashed path: $(ls -A "$work/win/stapel2")"

# What gives nothing is named with the same cause: a missing file, a folder, an empty file, an
# extension that is not imported; an output that is the input under another spelling is refused.
: >"$work/win/leer.cfg"
: >"$work/lin/leer.cfg"
for what in 'fehlt 日本.cfg' stapel leer.cfg 'Ton 日本.wav'; do
    same show "$what"
done
same encode --settings "$name" 'Ton 日本.wav' './Ton 日本.wav'
same encode --settings "$name" 'Ton 日本.wav' 'fehlt/Ton.mp2'

# Standard input and output carry bytes: the one-job stream through them is the file's (a
# stream on a pipe is encoded in one job, and so is the file here).
onWindows encode --quiet --jobs 1 --settings "$name" 'Ton 日本.wav' file.mp2
onWindows encode --quiet --settings "$name" - - <"$work/win/Ton 日本.wav" >"$work/piped.mp2"
cmp -s "$work/win/file.mp2" "$work/piped.mp2" ||
    fail "the stream through standard input and output differs from the file's"

# Ctrl-C and a kill mid-way leave nothing: the temporary file is gone with the process.
make -f lavfi -i sine=frequency=440:duration=60:sample_rate=48000 -ac 2 "$work/win/lang.wav"
mkfifo "$work/feed"
for sig in INT KILL; do
    (
        head -c 3000000 "$work/win/lang.wav"
        exec sleep 60
    ) >"$work/feed" &
    feeder=$!
    (cd "$work/win" && exec "$wine" "$exe" encode --quiet - halb.mp2 <"$work/feed") &
    encoder=$!
    writing=
    for _ in $(seq 1 150); do
        sleep 0.2
        if find "$work/win" -maxdepth 1 -name '.halb.mp2.*' -size +0 | grep -q .; then
            writing=1
            break
        fi
    done
    [ -n "$writing" ] || fail "the encode from a pipe never started writing"
    kill -"$sig" "$encoder"
    wait "$encoder" 2>/dev/null || true
    kill "$feeder" 2>/dev/null || true
    wait "$feeder" 2>/dev/null || true
    [ ! -e "$work/win/halb.mp2" ] || fail "SIG$sig left the output"
    ! find "$work/win" -maxdepth 1 -name '.halb.mp2.*' | grep -q . ||
        fail "SIG$sig left a temporary file: $(ls -A "$work/win")"
done
rm -f "$work/win/lang.wav"

# The dialog is for the module to show or refuse, never refused for want of an X11 display.
# (Only while the Windows build has no dialog library: with one, a window would open.)
if [ ! -e "$(dirname "$exe")/../lib/qb_config_mpa_ui.dll" ]; then
    rc=0
    (cd "$work/win" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$wine" "$exe" dialog "$name") \
        >/dev/null 2>"$work/dialog.err" || rc=$?
    [ "$rc" = 1 ] || fail "dialog without its library: exit $rc"
    ! grep -q 'no display' "$work/dialog.err" || fail "dialog refused for want of DISPLAY"
fi

# Nothing but what the commands made: no temporary file of a save or an encode, no lock file.
leftover=$(find "$work/win" -maxdepth 2 -name '.*' -printf '%P\n')
[ -z "$leftover" ] || fail "files left behind: $leftover"
echo "mpa-config.exe under wine: info, set, show, import (also over 4 GiB), check, encode as on Linux"
