# SPDX-License-Identifier: MIT
# Sourced by the Windows scripts: sets cache to the folder the cross-built libraries live in,
# QB_WINDOWS_CACHE when given, else /var/cache/qb-windows for root and the user's cache folder
# for anyone else.
if [ -n "${QB_WINDOWS_CACHE:-}" ]; then
    cache=$QB_WINDOWS_CACHE
elif [ "$(id -u)" -eq 0 ]; then
    cache=/var/cache/qb-windows
else
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/qb-windows
fi
