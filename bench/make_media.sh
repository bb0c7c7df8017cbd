#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the media files of the stream import benchmark in DIR (kept between runs; a file is only
# made when it is missing):
#   bench/make_media.sh DIR [--short]
# The audio is one twolame Layer II stream with every header field set away from its default
# (the truth of the correctness table, read back from its first frame header into truth.json):
# 48 kHz, dual channel, 224 kbit/s (index 11), CRC, private bit, copyright, original, emphasis
# 50/15 us. ffmpeg copies it unchanged into each container. --short makes only
# the small files; without it the two 1 GB files are made too, by looping a segment.
set -euo pipefail
dir=${1:?usage: make_media.sh DIR [--short]}
short=${2:-}
mkdir -p "$dir"
cd "$dir"
ff() { ffmpeg -nostdin -v error -y "$@"; }
have() { [ -s "$1" ]; }

have audio.mp2 || {
    ff -f lavfi -i "sine=f=440:r=48000:d=12" -f lavfi -i "sine=f=660:r=48000:d=12" \
       -filter_complex amerge=inputs=2 -ac 2 -f s16le -acodec pcm_s16le audio.pcm
    twolame --quiet -r -s 48000 -N 2 -m d -b 224 -p -c --original --private-ext -e 5 \
        audio.pcm audio.mp2
    rm -f audio.pcm
}
# The truth, read by bench.py: the fields of the stream's first frame header.
python3 - <<'PY'
h = int.from_bytes(open("audio.mp2", "rb").read(4), "big")
assert h >> 20 == 0xFFF
layer = 4 - ((h >> 17) & 3)
index = (h >> 12) & 15
kbps = [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384][index]
rate = [44100, 48000, 32000][(h >> 10) & 3]
import json
json.dump({"layer": layer, "mode": (h >> 6) & 3, "bitrate_index": index, "bitrate_kbps": kbps,
           "sample_rate": rate, "crc": 1 - ((h >> 16) & 1), "private": (h >> 8) & 1,
           "copyright": (h >> 3) & 1, "original": (h >> 2) & 1, "emphasis": h & 3},
          open("truth.json", "w"))
PY
have es.mp2 || head -c 100000 audio.mp2 >es.mp2
# A small picture stream so that the containers carry video as real files do.
have video.m2v || ff -f lavfi -i "testsrc=s=352x288:r=25:d=10" -c:v mpeg2video -b:v 1500k video.m2v
have ps.mpg || ff -fflags +genpts -r 25 -i video.m2v -i audio.mp2 -t 2 -c copy -f vob ps.mpg
have ts.ts || ff -fflags +genpts -r 25 -i video.m2v -i audio.mp2 -t 2 -c copy -f mpegts ts.ts
have mp4.mp4 || ff -fflags +genpts -r 25 -i video.m2v -i audio.mp2 -t 2 -c copy -f mp4 mp4.mp4
if ! have dvd/VIDEO_TS/VTS_01_0.IFO; then
    ff -f lavfi -i "testsrc=s=720x576:r=25:d=2" -i audio.mp2 -t 2 -c:v mpeg2video -b:v 3000k \
       -c:a copy -f dvd dvd.vob
    rm -rf dvd
    VIDEO_FORMAT=PAL dvdauthor -o dvd -t dvd.vob >/dev/null 2>&1
    VIDEO_FORMAT=PAL dvdauthor -o dvd -T >/dev/null 2>&1
    rm -f dvd.vob
fi

[ "$short" = --short ] && exit 0

# About 1 GB each: a 10 s segment of 8 Mbit/s video with the audio, looped with -c copy. The MP4
# keeps ffmpeg's default layout, the index (moov) after the media data at the end of the file.
if ! have big.ts || ! have big.mp4; then
    ff -f lavfi -i "testsrc=s=720x576:r=25:d=10" -i audio.mp2 -t 10 -c:v mpeg2video -b:v 8M \
       -minrate 8M -maxrate 8M -bufsize 2M -c:a copy -f mpegts seg.ts
    seg=$(stat -c %s seg.ts)
    loops=$(( (1000 * 1000 * 1000 + seg - 1) / seg - 1 ))
    have big.ts || ff -stream_loop "$loops" -i seg.ts -c copy -f mpegts big.ts
    have big.mp4 || ff -stream_loop "$loops" -i seg.ts -c copy -f mp4 big.mp4
    rm -f seg.ts
fi
