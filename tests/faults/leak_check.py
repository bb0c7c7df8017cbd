#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs dialog_leaks (fifty MPAConfigDialog calls in one process) under LeakSanitizer (in the
sanitizer build) or valgrind memcheck (otherwise) and fails when a leak belongs to the module:
when any frame of the allocation's stack lies in the module or its companion libraries (their
sources under src/ or companions/, or qb_config_mpa.so, qb_config_mpa_ui.so, qb_enc_mpa.so,
qb_mpegin.so). Leaks
entirely inside Qt and the system libraries are listed but do not fail the test.

  leak_check.py --program EXE --module SO --source DIR [--calls N] [--tool lsan|valgrind]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

# The module (qb_config_mpa.so and its dialog library qb_config_mpa_ui.so) and the companions.
OURS = ("qb_config_mpa.so", "qb_config_mpa_ui.so", "qb_enc_mpa.so", "qb_mpegin.so")


def belongs(frames, source):
    for f in frames:
        if any(o in f for o in OURS):
            return True
        for sub in ("/src/", "/companions/"):
            if (source + sub) in f:
                return True
    return False


def lsan_records(text):
    """(kind, headline, frames) of each leak in a LeakSanitizer report."""
    records = []
    cur = None
    for line in text.splitlines():
        m = re.match(r"^(Direct|Indirect) leak of .*", line)
        if m:
            cur = (m.group(1), line.strip(), [])
            records.append(cur)
            continue
        if cur is not None:
            if re.match(r"^\s+#\d+ ", line):
                cur[2].append(line.strip())
            elif not line.strip():
                cur = None
    return records


def valgrind_records(text):
    records = []
    cur = None
    for line in text.splitlines():
        body = re.sub(r"^==\d+==\s?", "", line)
        m = re.match(r"^(.*) are (definitely|indirectly) lost in loss record", body)
        if m:
            cur = (m.group(2), body.strip(), [])
            records.append(cur)
            continue
        if cur is not None:
            if re.match(r"^\s+(at|by) 0x", body):
                cur[2].append(body.strip())
            elif not body.strip():
                cur = None
    return records


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--module", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--calls", type=int, default=50)
    ap.add_argument("--tool", choices=("lsan", "valgrind"), required=True)
    a = ap.parse_args()
    source = os.path.realpath(a.source)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    cmd = [a.program, a.module, str(a.calls)]
    if a.tool == "lsan":
        # Everything is reported (no suppressions) and classified here.
        # The sanitizer script's options stay (its preload needs verify_asan_link_order=0);
        # the leak options are this check's own.
        asan = [o for o in env.get("ASAN_OPTIONS", "").split(":") if o and
                not o.startswith(("detect_leaks=", "suppressions="))]
        env["ASAN_OPTIONS"] = ":".join(asan + ["detect_leaks=1"])
        env["LSAN_OPTIONS"] = "exitcode=0:fast_unwind_on_malloc=0:max_leaks=0"
    else:
        if not shutil.which("valgrind"):
            print("valgrind is not installed: the leak check is skipped")
            return 0
        # --fullpath-after= gives whole source paths, so that frames of our sources are known.
        cmd = ["valgrind", "--leak-check=full", "--show-leak-kinds=definite,indirect",
               "--fullpath-after=",
               "--num-callers=50", "--error-exitcode=0"] + cmd
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                       check=False)
    out = p.stdout.decode(errors="replace")
    err = p.stderr.decode(errors="replace")
    print(out.strip())
    if p.returncode != 0:
        print(err[-4000:])
        print("dialog_leaks failed with exit code %d" % p.returncode)
        return 1
    records = lsan_records(err) if a.tool == "lsan" else valgrind_records(err)
    ours = [r for r in records if belongs(r[2], source)]
    others = [r for r in records if not belongs(r[2], source)]
    print("%s: %d leak records, %d of them the module's" % (a.tool, len(records), len(ours)))
    for kind, head, frames in others:
        print("  outside the module (not failing): %s" % head)
    for kind, head, frames in ours:
        print("LEAK of the module: %s" % head)
        for f in frames:
            print("    " + f)
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main())
