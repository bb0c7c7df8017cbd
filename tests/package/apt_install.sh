#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real installation of the three packages into this system, as a user makes it:
#   apt_install.sh PACKAGE_DIR VERSION MULTIARCH
# apt-get installs them with what they depend on, the installed mpa-config, manual page,
# completion and pkg-config file are checked, and the packages are purged again. Needs root
# (CI runs the tests as root); exits 77 (skipped) otherwise, and when any of the packages is
# installed already, so that a user's own installation is never touched.
set -euo pipefail

packages=$1
version=$2
multiarch=$3
names=(qb-config-mpa qb-config-mpa-dev mpa-config)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: a real apt-get install needs root"
    exit 77
fi
for name in "${names[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)
    if [[ $status == *"ok installed"* ]]; then
        echo "SKIPPED: $name is installed on this system already; it is left alone"
        exit 77
    fi
done

apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@"
}
purge() {
    apt_get purge "${names[@]}" >/dev/null || true
}
trap purge EXIT

arch=$(dpkg --print-architecture)
debs=()
for name in "${names[@]}"; do
    debs+=("$(realpath "$packages/${name}_$version-1_$arch.deb")")
done
apt_get install --no-install-recommends "${debs[@]}"

for name in "${names[@]}"; do
    status=$(dpkg-query -W -f='${Status} ${Version}' "$name")
    [ "$status" = "install ok installed $version-1" ] || fail "$name is not installed: $status"
done
bare=(env -i PATH=/usr/bin:/bin HOME=/tmp LANG=C.UTF-8)
[ "$(command -v mpa-config)" = /usr/bin/mpa-config ] || fail "mpa-config is not /usr/bin/mpa-config"
[ "$("${bare[@]}" mpa-config --version)" = "mpa-config $version" ] || fail "mpa-config --version"
"${bare[@]}" mpa-config info | grep -qx "4: $version" || fail "mpa-config info"
[ "$("${bare[@]}" man -w mpa-config)" = /usr/share/man/man1/mpa-config.1.gz ] ||
    fail "man does not find the manual page"
[ "$("${bare[@]}" pkg-config --variable=moduledir qb-config-mpa | xargs realpath)" = \
    "/usr/lib/$multiarch/qb-config-mpa" ] || fail "pkg-config's moduledir"
"${bare[@]}" bash -c 'source /usr/share/bash-completion/bash_completion
                      __load_completion mpa-config && complete -p mpa-config' |
    grep -q _mpa_config || fail "bash does not load the completion of mpa-config"

apt_get purge "${names[@]}"
trap - EXIT
for name in "${names[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)
    if [[ $status == *"ok installed"* ]]; then fail "$name is still installed after the purge"; fi
done
if [ -e /usr/bin/mpa-config ]; then fail "/usr/bin/mpa-config is left after the purge"; fi
if [ -e "/usr/lib/$multiarch/qb-config-mpa" ]; then
    fail "the module folder is left after the purge"
fi
echo "OK: installed, checked and purged"
