#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the seed corpora of the fuzz targets in fuzz/seeds/<target>/:
#   mpegin  small media files of each container kind, made with ffmpeg and dvdauthor the way
#           the stream-information library's tests make theirs, each prefixed with the byte
#           that picks its extension in fuzz_mpegin.cpp (and, for .ifo, the length byte)
#   store   the configuration store tests' fixtures (tests/module/store/fixtures) and the example
#           settings file, as they are
# The seeds are committed; run this again after the fixtures change.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mp=$here/seeds/mpegin
st=$here/seeds/store
mkdir -p "$mp" "$st"

# Extension selectors of fuzz_mpegin.cpp (index into kExtensions).
sel() { printf "\\x$(printf %02x "$1")"; }
seed() { # seed <selector> <file> <name>
    { sel "$1"; cat "$2"; } >"$mp/$3"
}

ff() { ffmpeg -nostdin -v error -y "$@"; }
cd "$work"
ff -f lavfi -i sine=f=440:r=48000:d=0.08 -ac 2 -c:a mp2 -b:a 192k es48.mp2
ff -f lavfi -i sine=f=440:r=22050:d=0.15 -ac 1 -c:a mp2 -b:a 64k es22.mp2
ff -f lavfi -i sine=f=440:r=32000:d=0.15 -ac 2 -c:a mp2 -b:a 96k es32.mp2
ff -f lavfi -i color=c=black:s=32x32:r=25:d=0.12 -f lavfi -i sine=r=44100:d=0.12 \
   -c:v mpeg1video -b:v 20k -c:a mp2 -b:a 64k -ac 1 -f mpeg ps1.mpg
ff -f lavfi -i color=c=black:s=32x32:r=25:d=0.12 -f lavfi -i sine=r=48000:d=0.12 \
   -c:v mpeg2video -c:a mp2 -b:a 64k -ac 1 -f dvd ps2.vob
ff -f lavfi -i sine=r=48000:d=0.1 -c:a mp2 -b:a 64k -ac 1 -f mpegts ts.ts
ff -f lavfi -i sine=r=48000:d=0.1 -c:a mp2 -b:a 64k -ac 1 -f mp4 mp4.mp4
ff -f lavfi -i sine=r=48000:d=0.1 -c:a mp2 -b:a 64k -ac 1 -movflags +faststart -f mp4 mp4f.mp4
# A DVD title set: the first 255 bytes of its .IFO, then its first VOB.
ff -f lavfi -i color=c=black:s=720x576:r=25:d=0.2 -f lavfi -i sine=r=48000:d=0.2 \
   -c:v mpeg2video -b:v 100k -c:a mp2 -b:a 64k -ac 1 -f dvd dvd.vob
VIDEO_FORMAT=PAL dvdauthor -o dvd -t dvd.vob >/dev/null 2>&1
VIDEO_FORMAT=PAL dvdauthor -o dvd -T >/dev/null 2>&1
head -c 255 dvd/VIDEO_TS/VTS_01_0.IFO >ifo_head
{ sel 11; printf '\xff'; cat ifo_head dvd/VIDEO_TS/VTS_01_1.VOB; } >"$mp/dvd_title_set"
# An MXF-like head: a header partition pack key, then Layer II frames.
{ printf '\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x02\x04\x00\x83\x00\x00\x10';
  head -c 16 /dev/zero; cat es48.mp2; } >mxf.mxf

seed 0 es48.mp2 es_48k_stereo
seed 1 es22.mp2 es_22k_mono
seed 13 es32.mp2 es_32k_upper_case_ext
seed 2 ps1.mpg ps_mpeg1
seed 4 ps2.vob ps_dvd
seed 5 ts.ts ts_48k
seed 8 mp4.mp4 mp4_index_at_end
seed 9 mp4f.mp4 mp4_index_first
seed 10 mxf.mxf mxf_head
seed 12 es48.mp2 es_unknown_ext
seed 5 ps2.vob ps_named_ts

# Store seeds: the store tests' fixtures and the example file.
if [ -d "$root/tests/module/store/fixtures" ]; then
    cp "$root"/tests/module/store/fixtures/* "$st"/ 2>/dev/null || true
fi
[ -f "$root/examples/settings.cfg" ] && cp "$root/examples/settings.cfg" "$st/example_settings.cfg"
printf '# config file\n\n[MPA Settings]\naudio_mode                      = 3 # mono\n' >"$st/minimal.cfg"
printf '[A]\r\nkey=1\r\n[a] #c\r\nKEY = {1, 2 ,3}\r\n=x\r\n#y\r\n   #z\r\n[]\r\n[open\r\n' >"$st/crlf_edge.cfg"
printf '[MPA Settings]\naudio_layer = 0x10\naudio_bitrate = 12abc\nname = a b  \nd = 0.5\n' >"$st/values.cfg"
echo "seeds: $(ls "$mp" | wc -l) media, $(ls "$st" | wc -l) store"
