#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages from the installed files alone:
#   check_packages.sh SOURCE_DIR PACKAGE_DIR VERSION MULTIARCH
# checks the three packages' file lists against the expected layout, their control fields and
# lintian's verdict, unpacks them into a scratch root (dpkg -x) and there runs mpa-config (info,
# import of a media file made by ffmpeg), the manual page, the bash completion, and builds and
# runs the two example hosts: the C host through pkg-config, the CMake host through
# find_package. Everything runs with a bare environment (no LD_LIBRARY_PATH, no build tree on
# any search path); pkg-config and CMake see the scratch root only.
set -euo pipefail

src=$1
packages=$2
version=$3
multiarch=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "-- $*"; }

for tool in dpkg-deb dpkg lintian pkg-config cmake ninja make cc ffmpeg readelf man bash; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh test installs it)"
done
[ -f /usr/share/bash-completion/bash_completion ] || fail "bash-completion is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
arch=$(dpkg --print-architecture)
debversion=$version-1
# A bare environment: nothing of the caller's (or CTest's) library or search paths.
bare=(env -i PATH=/usr/bin:/bin HOME="$work" LANG=C.UTF-8)

# ---- the three packages, their files and fields ----
names=(qb-config-mpa qb-config-mpa-dev mpa-config)
for name in "${names[@]}"; do
    deb=$packages/${name}_${debversion}_$arch.deb
    [ -f "$deb" ] || fail "no package $deb (found: $(ls "$packages"))"
    step "files of $name"
    dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort \
        >"$work/$name.actual"
    grep -v '^#' "$here/$name.files" | sed "s|@MULTIARCH@|$multiarch|g" | sort \
        >"$work/$name.expected"
    diff -u "$work/$name.expected" "$work/$name.actual" || fail "$name: files differ from layout"
    [ "$(dpkg-deb -f "$deb" Version)" = "$debversion" ] || fail "$name: version"
    dpkg-deb -f "$deb" Depends >"$work/$name.depends"
    echo "   Depends: $(cat "$work/$name.depends")"
    dpkg-deb -x "$deb" "$root"
done
[ "$(ls "$packages"/*.deb | wc -l)" = 3 ] || fail "more than the three packages in $packages"

# Dependencies: the system libraries as dpkg-shlibdeps found them, our own packages exactly.
grep -q 'libqt6widgets6 (>= ' "$work/qb-config-mpa.depends" || fail "qb-config-mpa lacks Qt"
grep -q 'libc6 (>= ' "$work/qb-config-mpa.depends" || fail "qb-config-mpa lacks libc6"
grep -q 'libstdc++6 (>= ' "$work/qb-config-mpa.depends" || fail "qb-config-mpa lacks libstdc++6"
grep -q 'libtwolame0 (>= ' "$work/qb-config-mpa.depends" || fail "qb-config-mpa lacks libtwolame0"
grep -q 'libsndfile1 (>= ' "$work/mpa-config.depends" || fail "mpa-config lacks libsndfile1"
grep -q 'libsoxr0 (>= ' "$work/mpa-config.depends" || fail "mpa-config lacks libsoxr0"
for name in qb-config-mpa-dev mpa-config; do
    grep -q "qb-config-mpa (= $debversion)" "$work/$name.depends" ||
        fail "$name does not depend on qb-config-mpa (= $debversion)"
done
if grep -q 'qt6' "$work/mpa-config.depends"; then fail "mpa-config must not depend on Qt"; fi

step "lintian"
lintian --tag-display-limit 0 "$packages"/*_"$debversion"_"$arch".deb 2>&1 |
    grep -v 'running with root privileges' | tee "$work/lintian.txt" || true
if grep -q '^E: ' "$work/lintian.txt"; then fail "lintian reports errors"; fi

# ---- the installed files ----
moduledir=$root/usr/lib/$multiarch/qb-config-mpa
step "run paths"
for so in "$moduledir"/*.so; do
    runpath=$(readelf -d "$so" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [ "$runpath" = '$ORIGIN' ] || fail "$(basename "$so") has run path '$runpath', not \$ORIGIN"
done
if grep -qE 'R(UN)?PATH' <<<"$(readelf -d "$root/usr/bin/mpa-config")"; then
    fail "mpa-config has a run path"
fi
for f in "$moduledir"/*.so "$root/usr/bin/mpa-config"; do
    if grep -q '\.debug_info' <<<"$(readelf -S "$f")"; then fail "$f is not stripped"; fi
done

step "mpa-config --version and info"
out=$("${bare[@]}" "$root/usr/bin/mpa-config" --version)
[ "$out" = "mpa-config $version" ] || fail "--version printed '$out'"
out=$("${bare[@]}" LD_DEBUG=files "$root/usr/bin/mpa-config" info 2>"$work/ld.txt")
echo "$out"
grep -qx "4: $version" <<<"$out" || fail "info does not give version $version"
# loaded_from LIBRARY: the path the dynamic loader ran LIBRARY's initialisers from (LD_DEBUG).
loaded_from() {
    local path
    path=$(sed -n "s/.*calling init: \(.*\/$1\)\$/\1/p" "$work/ld.txt" | head -1)
    [ -n "$path" ] && realpath "$path"
}
[ "$(loaded_from qb_config_mpa.so)" = "$moduledir/qb_config_mpa.so" ] ||
    fail "mpa-config did not load the module from $moduledir"

step "mpa-config import of a media file"
ffmpeg -v error -nostdin -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1 -ac 2 \
    -c:a mp2 -b:a 224k "$work/tone.mp2"
out=$("${bare[@]}" LD_DEBUG=files "$root/usr/bin/mpa-config" import "$work/tone.mp2" \
    2>"$work/ld.txt")
echo "$out"
grep -qx '# MPEG-1 Layer 2, 44100 Hz, stereo, 224 kbit/s' <<<"$out" || fail "import"
[ "$(loaded_from qb_mpegin.so)" = "$moduledir/qb_mpegin.so" ] ||
    fail "the module did not load qb_mpegin.so from its own folder"

step "mpa-config encode like that media file"
ffmpeg -v error -nostdin -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -ac 2 \
    "$work/tone.wav"
"${bare[@]}" LD_DEBUG=files "$root/usr/bin/mpa-config" encode --quiet --like "$work/tone.mp2" \
    "$work/tone.wav" "$work/again.mp2" 2>"$work/ld.txt" || fail "encode"
[ "$(loaded_from qb_enc_mpa.so)" = "$moduledir/qb_enc_mpa.so" ] ||
    fail "mpa-config did not load qb_enc_mpa.so from the module's folder"
out=$("${bare[@]}" "$root/usr/bin/mpa-config" import "$work/again.mp2")
grep -qx '# MPEG-1 Layer 2, 44100 Hz, stereo, 224 kbit/s' <<<"$out" || fail "import of the encode"

step "manual page"
"${bare[@]}" MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/mpa-config.1.gz" \
    >"$work/man.txt" 2>"$work/man.err"
if [ -s "$work/man.err" ]; then
    cat "$work/man.err"
    fail "the manual page has formatting warnings"
fi
grep -q "qb_config_mpa $version" "$work/man.txt" || fail "the manual page lacks the version"
for heading in NAME SYNOPSIS COMMANDS OPTIONS 'EXIT STATUS' FILES; do
    grep -q "^$heading" "$work/man.txt" || fail "the manual page lacks $heading"
done

step "bash completion"
# complete WORDS...: what the installed completion offers for the last word.
cat >"$work/complete.sh" <<'EOF'
source /usr/share/bash-completion/bash_completion
source "$1"
shift
compopt() { :; } # only works inside a completion that bash runs itself
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
_mpa_config mpa-config "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}" | sort
EOF
complete_words() {
    (cd "$work" && "${bare[@]}" bash "$work/complete.sh" \
        "$root/usr/share/bash-completion/completions/mpa-config" "$@")
}
expect_completion() { # expected-words -- words...
    local expected=$1
    shift
    local got
    got=$(complete_words "$@" | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$expected" ] || fail "completion of '$*': got '$got', expected '$expected'"
}
expect_completion "check dialog encode help import info set show" mpa-config ""
expect_completion "--help --module --version" mpa-config --
expect_completion "check dialog encode help import info set show" mpa-config --module x.so ""
expect_completion "audio_bitrate=" mpa-config set a.cfg audio_b
expect_completion "emphasis= error_protection= extension=" mpa-config set a.cfg audio_layer=2 e
expect_completion "" mpa-config set a.cfg audio_layer=
expect_completion "basic,coloured" mpa-config dialog --flags basic,col
expect_completion "hide-banner" mpa-config dialog --flags hi
expect_completion "--help --jobs --like --output-dir --quiet --settings" mpa-config encode --
expect_completion "audio_mode=joint" mpa-config set a.cfg audio_mode=j
expect_completion "--help --json" mpa-config check --
expect_completion "encode" mpa-config help en
expect_completion "--json" mpa-config show --j

# ---- the example hosts, built against the scratch root alone ----
bash "$here/example_hosts.sh" "$src" "$root/usr" "$root/usr/lib/$multiarch" "$moduledir" \
    "$version" "$work/tone.mp2"

echo "OK: the three packages"
