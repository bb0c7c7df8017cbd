#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows ZIP as a user gets it: made with CPack from this build, unpacked into an empty
# folder, and checked there: its layout, what each of the product's files exports (exactly the
# names it is built to export), that every DLL and program imports only DLLs that lie beside it
# (or, for a Qt plugin, beside the module) or Windows's own, and that the unpacked files run
# under wine with no WINEPATH and nothing else of the build or the cache in reach: a host in a
# folder of its own loads the module by full path, saves, loads and imports, and mpa-config.exe
# (when the build has it) answers info, check and encode; with WIN32_HOST_EXE, the dialog from the
# unpacked module over that host's window (win32_host.sh).
#   zip_package.sh BUILD_DIR WINE OBJDUMP MINGW_IMPORT_DIR HOST_EXE [WIN32_HOST_EXE SETTINGS_CFG]
set -euo pipefail
build=$1
wine=$2
objdump=$3
import_dir=$4
host_exe=$5
win32_host=${6:-}
win32_settings=${7:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
zips=("$work"/cpack/*.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "no single ZIP: $(ls "$work/cpack")"
zip=${zips[0]}
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top=$work/unpacked/$(basename "$zip" .zip)
[ -d "$top" ] || fail "the ZIP has no folder $(basename "$zip" .zip)"
echo "$(basename "$zip"): $(du -sh "$zip" | cut -f1), $(find "$top" -type f | wc -l) files"

for f in README.txt licenses/qb_config_mpa.txt include/qb_config_mpa.h lib/qb_config_mpa.def \
         lib/qb_config_mpa.dll lib/qb_enc_mpa.dll lib/qb_mpegin.dll lib/gui_mpa_localize.dll; do
    [ -f "$top/$f" ] || fail "missing $f"
done
if [ -f "$top/lib/qb_config_mpa_ui.dll" ]; then
    for f in lib/platforms/qwindows.dll lib/styles/qwindowsvistastyle.dll lib/Qt6Core.dll \
             lib/Qt6Widgets.dll lib/gui_mpa_de.qm lib/gui_mpa_jp.qm lib/qtbase_de.qm \
             lib/qtbase_ja.qm; do
        [ -f "$top/$f" ] || fail "missing $f beside the dialog library"
    done
fi
if grep -q '^mpa-config.exe:' "$build/packages/exports.txt"; then
    [ -f "$top/bin/mpa-config.exe" ] || fail "missing bin/mpa-config.exe"
fi

# The export table's names of a DLL, one a line, sorted.
exports_of() {
    "$objdump" -p "$1" | awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
                              on && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next }
                              on { on = 0 }' | sort
}
while IFS= read -r line; do
    name=${line%%:*}
    want=$(tr ',' '\n' <<<"${line#*: }" | sed '/^$/d' | sort)
    file=$(find "$top" -name "$name" -type f | head -1)
    [ -n "$file" ] || fail "$name is not in the ZIP"
    got=$(exports_of "$file")
    [ "$got" = "$want" ] || fail "$name exports [$(echo $got)], not [$(echo $want)]"
done <"$build/packages/exports.txt"

# Every import of every DLL and program: beside it, beside the module for a plugin, or one of
# the system's (mingw-w64 has an import library for each; Windows 10's API sets, api-ms-win-*).
while IFS= read -r -d '' file; do
    dir=$(dirname "$file")
    for dll in $("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
        lower=$(tr 'A-Z' 'a-z' <<<"$dll")
        found=$(find "$dir" "$top/lib" -maxdepth 1 -iname "$dll" | head -1)
        [ -n "$found" ] || [ -f "$import_dir/lib${lower%.dll}.a" ] ||
            [[ $lower == api-ms-win-* || $lower == ext-ms-win-* ]] ||
            fail "${file#"$top"/} imports $dll, which is not in the ZIP"
    done
done < <(find "$top" -type f \( -iname '*.dll' -o -iname '*.exe' \) -print0)

# Run from the unpacked files alone: a prefix without WINEPATH, the host program copied into a
# folder of its own, the working folder empty.
unset WINEPATH WINEDLLPATH
export WINEDEBUG=-all
mkdir "$work/host" "$work/run"
cp "$host_exe" "$work/host/"
# Ten frames of MPEG-1 Layer II silence, 48 kHz, 192 kbit/s, stereo (576 bytes each).
for _ in 1 2 3 4 5 6 7 8 9 10; do
    printf '\xff\xfd\xa4\x00'
    head -c 572 /dev/zero
done >"$work/run/silence.mp2"
win() { echo "Z:${1//\//\\}"; }
cd "$work/run"
out=$("$wine" "$work/host/$(basename "$host_exe")" "$(win "$top/lib/qb_config_mpa.dll")" \
    "$(win "$work/run/host.cfg")" "$(win "$work/run/silence.mp2")" | tr -d '\r') ||
    fail "the host: $out"
echo "$out"
grep -qx 'platform: QBPLATFORM_X64' <<<"$out" || fail "host: $out"
grep -qx 'import: layer 2, 48000 Hz, bitrate index 10' <<<"$out" || fail "host import: $out"

if [ -f "$top/bin/mpa-config.exe" ]; then
    info=$("$wine" "$top/bin/mpa-config.exe" info | tr -d '\r') || fail "mpa-config info: $info"
    echo "$info"
    grep -qx '5: QBPLATFORM_X64' <<<"$info" || fail "mpa-config info: $info"
    # The encoder library (and libtwolame beside it) checks the host's settings.
    check=$("$wine" "$top/bin/mpa-config.exe" check host.cfg | tr -d '\r') ||
        fail "mpa-config check: $check"
    echo "check: $check"
    # libsndfile beside mpa-config.exe reads a WAV file (0.1 s of 16-bit stereo silence at
    # 48 kHz), the encoder library writes the stream.
    {
        printf 'RIFF\x24\x4b\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00'
        printf '\x80\xbb\x00\x00\x00\xee\x02\x00\x04\x00\x10\x00data\x00\x4b\x00\x00'
        head -c 19200 /dev/zero
    } >silence.wav
    "$wine" "$top/bin/mpa-config.exe" encode --quiet --settings host.cfg silence.wav out.mp2 ||
        fail "mpa-config encode"
    [ -s out.mp2 ] || fail "encode wrote no stream"
    echo "encode: $(stat -c %s out.mp2) bytes"
fi
if [ -n "$win32_host" ]; then
    [ -f "$top/lib/qb_config_mpa_ui.dll" ] || fail "the ZIP has no dialog library"
    bash "$(dirname "$0")/win32_host.sh" "$wine" "$win32_host" "$top/lib/qb_config_mpa.dll" \
        "$win32_settings" || fail "the dialog from the unpacked ZIP"
fi
echo "The unpacked ZIP works on its own"
