#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Large settings files: peak memory and wall time of one load and one save of a 1, 20 and 200 MB
# settings file, each in a process of its own, for the module (MPAConfigLoad, MPAConfigSave
# through qb_bench_store once), QSettings (IniFormat: the eleven keys read; set and sync()) and
# KConfig (kreadconfig5 of one key; kwriteconfig5 of one key, which rewrites the whole file).
# Peak memory is the process's ru_maxrss (os.wait4), shown beside the file's size; the goal is a
# save of ours within 3 x the file. Also checks that every save kept every line of the file.
#   bench/bench_big_store.py --build BUILD [--out FILE] [--sizes 1,20,200] [--rounds N]
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MB = 1000 * 1000


def make_settings(path, size):
    """A settings file of about size bytes: sections of host keys with comments, lines of about
    54 bytes on average, and the module's section at the end."""
    rng = random.Random(size)
    words = ["output", "folder", "bitrate", "preset", "channel", "render", "queue", "stream",
             "codec", "profile", "target", "gain", "window", "recent", "path", "limit"]
    with open(path, "w") as f:
        f.write("# settings of a host program and its plug-ins\n")
        written = 0
        n = 0
        while written < size:
            if n % 40 == 0:
                line = "\n[Plugin %d %s]\n" % (n // 40, rng.choice(words))
            elif n % 13 == 0:
                line = "# %s %s of the %s\n" % (rng.choice(words), rng.choice(words), n)
            else:
                line = "%s_%s_%d = %s %d # %s\n" % (rng.choice(words), rng.choice(words), n,
                                                    rng.choice(words), rng.randrange(10 ** 6),
                                                    rng.choice(words))
            f.write(line)
            written += len(line)
            n += 1
        f.write("\n[MPA Settings]\naudio_mode                      = 1\n")


def run(cmd, env=None):
    """Runs cmd; (exit code, wall seconds, peak RSS bytes)."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    p.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    return code, wall, usage.ru_maxrss * 1024


SETTINGS_KEYS = {b"audio_type", b"audio_frequency", b"audio_mode", b"audio_layer",
                 b"psych_model", b"audio_bitrate", b"emphasis", b"extension",
                 b"error_protection", b"copyright", b"original"}


def count_lines(path):
    """The lines of the file that are not empty and not the module's own: what a save keeps."""
    with open(path, "rb") as f:
        return sum(1 for line in f if line.strip() and not line.startswith(b"[MPA")
                   and line.split()[0] not in SETTINGS_KEYS)


def human(n):
    return "%.0f MB" % (n / MB) if n >= 10 * MB else "%.1f MB" % (n / MB)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--out")
    ap.add_argument("--sizes", default="1,20,200")
    ap.add_argument("--rounds", type=int, default=3)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    module = os.path.join(build, "lib", "qb_config_mpa.so")
    bench = os.path.join(build, "bench", "qb_bench_store")
    env = dict(os.environ, LD_LIBRARY_PATH=os.path.join(build, "lib"), QT_QPA_PLATFORM="offscreen")
    kread = shutil.which("kreadconfig5")
    kwrite = shutil.which("kwriteconfig5")
    work = tempfile.mkdtemp(prefix="qb_big_store_", dir=os.path.join(build, "bench"))
    rows = []
    kept_ok = True
    try:
        # What a process of each side costs with a file of one line.
        tiny = os.path.join(work, "tiny.cfg")
        with open(tiny, "w") as f:
            f.write("[MPA Settings]\naudio_mode = 1\n")
        floor = run([bench, "once", module, tiny, "load"], env)[2]
        for size_mb in [int(s) for s in a.sizes.split(",")]:
            template = os.path.join(work, "template-%d.cfg" % size_mb)
            make_settings(template, size_mb * MB)
            size = os.path.getsize(template)
            lines = count_lines(template)
            rounds = a.rounds if size_mb < 100 else max(1, min(a.rounds, 2))
            sides = [("ours", lambda p: [bench, "once", module, p, "load"],
                      lambda p: [bench, "once", module, p, "save"]),
                     ("QSettings", lambda p: [bench, "once", module, p, "qload"],
                      lambda p: [bench, "once", module, p, "qsave"])]
            if kread and kwrite:
                sides.append(("KConfig", lambda p: [kread, "--file", p, "--group", "MPA Settings",
                                                    "--key", "audio_mode"],
                              lambda p: [kwrite, "--file", p, "--group", "MPA Settings", "--key",
                                         "audio_mode", "3"]))
            for name, load_cmd, save_cmd in sides:
                res = {"load": [], "save": []}
                for _ in range(rounds):
                    copy = os.path.join(work, "%s-%d.cfg" % (name, size_mb))
                    shutil.copyfile(template, copy)
                    with open(copy, "rb") as f:
                        f.read()  # in the page cache, as for every side
                    for op, cmd in (("load", load_cmd), ("save", save_cmd)):
                        code, wall, rss = run(cmd(copy), env)
                        res[op].append((code, wall, rss))
                    if name == "ours":
                        kept = count_lines(copy) == lines
                        kept_ok &= kept and all(c == 0 for c, _, _ in res["save"])
                    os.unlink(copy)
                rows.append((size_mb, size, name, res))
                for op in ("load", "save"):
                    rss = max(r[2] for r in res[op])
                    print("%4d MB %-9s %s: %6.2f s, peak %s (%.2f x file)%s" % (
                        size_mb, name, op, statistics.median(r[1] for r in res[op]), human(rss),
                        rss / size, "" if all(r[0] == 0 for r in res[op]) else " FAILED"),
                        file=sys.stderr)
            os.unlink(template)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    out = ["# Large settings files: memory and time of one load and one save", "",
           "Generated by `bench/bench_big_store.py` (see bench/README.md, section 5): one "
           "process per operation on a file in the page cache; peak memory is the process's "
           "`ru_maxrss`; time the median wall time of %d rounds (2 for 200 MB). A process of "
           "ours with a one-line file peaks at %s." % (a.rounds, human(floor)), "",
           "| File | Side | load s | load peak | load / file | save s | save peak | save / file |",
           "|---|---|---|---|---|---|---|---|"]
    goal = True
    largest = max(r[1] for r in rows) if rows else 0
    for size_mb, size, name, res in rows:
        cells = []
        for op in ("load", "save"):
            rss = max(r[2] for r in res[op])
            failed = any(r[0] != 0 for r in res[op])
            cells += ["%.2f%s" % (statistics.median(r[1] for r in res[op]),
                                  " (failed)" if failed else ""), human(rss),
                      "%.2f×" % (rss / size)]
            if name == "ours":
                goal &= not failed and (size != largest or rss <= 3 * size)
        out.append("| %s | %s | %s |" % (human(size), name, " | ".join(cells)))
    out += ["", "The peak includes the process itself (%s with a one-line file), which dominates "
            "the small files. Goal: ours within 3 × the largest file's size in memory for load "
            "and save, and every save of ours answering 0 and keeping every line: **%s**." % (
                human(floor), "met" if goal and kept_ok else "NOT met")]
    if not (kread and kwrite):
        out.append("KConfig's kreadconfig5/kwriteconfig5 (package libkf5config-bin) missing: "
                   "skipped.")
    text = "\n".join(out) + "\n"
    if a.out:
        with open(a.out, "w") as f:
            f.write(text)
    print(text)
    return 0 if goal and kept_ok else 1


if __name__ == "__main__":
    sys.exit(main())
