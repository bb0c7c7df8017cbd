# SPDX-License-Identifier: MIT
# Source from a shell test. missing_tool REASON ends the test because a tool is missing: with
# exit 77 (skipped) on a developer's machine, with exit 1 (failed) where the environment variable
# CI is set, since the README's test command installs every tool a test needs.
missing_tool() {
    if [ -n "${CI:-}" ]; then
        echo "FAIL: $* (CI is set: the test command installs every tool)" >&2
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}
