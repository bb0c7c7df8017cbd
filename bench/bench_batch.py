#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The batch benchmark: `mpa-config encode -o DIR` of many short files against the obvious
parallel loop, `xargs -P N` running one `mpa-config encode IN OUT` per file, on the same files
with the same settings and the same number of jobs.

Called by bench/run.sh --only batch (see bench/README.md). Rounds alternate which side runs
first; the ratio xargs / batch is taken per round. Goal: >= 1 (the batch at least as fast).
Also counts the lines each side writes on stderr. Writes one Markdown report.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from bench import spread


def make_inputs(folder, count, sox):
    os.makedirs(folder, exist_ok=True)
    files = []
    for i in range(count):
        path = os.path.join(folder, "clip%03d.wav" % i)
        if not os.path.exists(path):
            seconds = 1.0 + (i % 5) * 0.5  # 1 to 3 s
            subprocess.run([sox, "-n", "-r", "48000", "-c", "2", "-b", "16", path, "synth",
                            str(seconds), "sine", str(200 + 10 * i), "vol", "0.5"], check=True)
        files.append(path)
    return files


def timed(args, **kw):
    start = time.perf_counter()
    r = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)
    elapsed = time.perf_counter() - start
    if r.returncode != 0:
        sys.exit("bench_batch: %s failed: %s" % (args[0], r.stderr.decode()[-500:]))
    return elapsed, len(r.stderr.splitlines())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--media", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--files", type=int, default=200)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--rounds", type=int, default=7)
    a = ap.parse_args()
    sox = shutil.which("sox")
    if not sox:
        sys.exit("bench_batch: sox is not installed")
    tool = os.path.join(a.build, "bin", "mpa-config")
    files = make_inputs(os.path.join(a.media, "batch"), a.files, sox)
    work = tempfile.mkdtemp(prefix="qb-bench-batch-")
    ours, theirs, ratios = [], [], []
    lines = {}
    try:
        pairs = []
        for f in files:
            pairs += [f, os.path.join(work, "x", os.path.basename(f)[:-4] + ".mp2")]
        list_file = os.path.join(work, "pairs")
        with open(list_file, "w") as fh:
            fh.write("\n".join(pairs) + "\n")
        for r in range(a.rounds):
            for d in ("o", "x"):
                shutil.rmtree(os.path.join(work, d), ignore_errors=True)
                os.makedirs(os.path.join(work, d))
            batch = [tool, "encode", "--jobs", str(a.jobs), "-o", os.path.join(work, "o")] + files
            loop = ["xargs", "-P", str(a.jobs), "-n", "2", "-a", list_file, tool, "encode",
                    "--jobs", "1"]
            sides = [("batch", batch), ("xargs", loop)]
            if r % 2:
                sides.reverse()
            got = {}
            for name, args in sides:
                got[name], lines[name] = timed(args)
            ours.append(got["batch"])
            theirs.append(got["xargs"])
            ratios.append(got["xargs"] / got["batch"])
        same = all(
            open(os.path.join(work, "o", os.path.basename(f)[:-4] + ".mp2"), "rb").read() ==
            open(os.path.join(work, "x", os.path.basename(f)[:-4] + ".mp2"), "rb").read()
            for f in files)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    audio = sum(1.0 + (i % 5) * 0.5 for i in range(a.files))
    report = [
        "# Batch encode: mpa-config encode -o DIR against xargs -P",
        "",
        "%d WAV files (48 kHz stereo, 1 to 3 s, %.0f s of audio in all), the MPEG-1 defaults "
        "(Layer II), %d jobs on both sides, %d rounds, the side that runs first alternating. "
        "Median [25th–75th percentile]." % (a.files, audio, a.jobs, a.rounds),
        "",
        "| Side | Wall time (s) | stderr lines |",
        "|---|---|---|",
        "| `mpa-config encode --jobs %d -o DIR IN...` | %s | %d |" % (a.jobs, spread(ours),
                                                                  lines["batch"]),
        "| `xargs -P %d -n 2 mpa-config encode --jobs 1 IN OUT` | %s | %d |" % (
            a.jobs, spread(theirs), lines["xargs"]),
        "",
        "Ratio xargs / batch per round: %s (goal >= 1). Outputs byte for byte the same: %s." % (
            spread(ratios), "yes" if same else "NO"),
        "",
        "Machine: %d cores seen (shared with other work; the ratio is what counts)." % (
            os.cpu_count() or 0),
        "",
    ]
    with open(a.out, "w") as fh:
        fh.write("\n".join(report))
    print("\n".join(report))


if __name__ == "__main__":
    main()
