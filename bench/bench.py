#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the three benchmarks side by side with their peers and writes one Markdown report.

Called by bench/run.sh (see bench/README.md). Every figure is a ratio or a count measured in
this run: the peers run interleaved with our code, round by round in a shuffled order, and each
ratio is the median of the per-round ratios with its 25th-75th percentile spread.
"""
import argparse
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def pct(values, p):
    v = sorted(values)
    if not v:
        return float("nan")
    k = (len(v) - 1) * p
    lo, hi = int(k), min(int(k) + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (k - lo)


def med(values):
    return statistics.median(values) if values else float("nan")


def spread(values, fmt="{:.2f}"):
    """median [p25-p75]"""
    if not values:
        return "n/a"
    return (fmt + " [" + fmt + "–" + fmt + "]").format(med(values), pct(values, 0.25),
                                                      pct(values, 0.75))


def ratios(num, den):
    return [a / b for a, b in zip(num, den) if b > 0]


def verdict(ok):
    return "met" if ok else "**not met**"


def human_bytes(n):
    if n is None:
        return "n/a"
    if n >= 1 << 20:
        return "%.1f MiB" % (n / (1 << 20))
    if n >= 1 << 10:
        return "%.1f KiB" % (n / (1 << 10))
    return "%d B" % n


# ---------------------------------------------------------------- bytes read, through strace

SYSCALL = re.compile(r"^(\d+)\s+(\w+)\((.*)\)\s+=\s+(-?\d+|0x[0-9a-f]+)")


def strace_bytes(cmd, paths_prefix, env):
    """Bytes that cmd read from files under paths_prefix (read, pread, readv families), and the
    bytes it mapped from them, following every thread and child."""
    with tempfile.NamedTemporaryFile(prefix="qb_strace_", suffix=".log", delete=False) as t:
        logname = t.name
    try:
        subprocess.run(["strace", "-f", "-qq", "-o", logname, "-e",
                        "trace=openat,open,read,pread64,readv,preadv,preadv2,close,mmap,dup,"
                        "dup2,dup3,fcntl", "-s", "4096"] + cmd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=False)
        fds = {}  # (pid-less) fd -> path; threads share the table, the children we follow exec
        read = 0
        mapped = 0
        with open(logname, errors="replace") as f:
            for line in f:
                m = SYSCALL.match(line)
                if not m:
                    continue
                _pid, name, args, ret = m.groups()
                ret = int(ret, 0)
                if name in ("openat", "open") and ret >= 0:
                    pm = re.search(r'"((?:[^"\\]|\\.)*)"', args)
                    if pm:
                        fds[ret] = pm.group(1)
                elif name in ("dup", "dup2", "dup3", "fcntl") and ret >= 0:
                    src = int(args.split(",")[0])
                    if name != "fcntl" or "F_DUPFD" in args:
                        if src in fds:
                            fds[ret] = fds[src]
                elif name == "close":
                    fds.pop(int(args.split(",")[0]), None)
                elif name in ("read", "pread64", "readv", "preadv", "preadv2") and ret > 0:
                    fd = int(args.split(",")[0])
                    p = fds.get(fd, "")
                    if p.startswith(paths_prefix):
                        read += ret
                elif name == "mmap" and ret != -1:
                    parts = [a.strip() for a in args.split(",")]
                    if len(parts) >= 5:
                        try:
                            fd = int(parts[4])
                        except ValueError:
                            continue
                        if fds.get(fd, "").startswith(paths_prefix):
                            mapped += int(parts[1], 0)
        return read, mapped
    finally:
        os.unlink(logname)


# ---------------------------------------------------------------- correctness parsers

FIELDS = ["layer", "mode", "bitrate", "sample_rate", "crc", "private", "copyright", "original",
          "emphasis"]


def parse_ours(out):
    kv = dict(re.findall(r"^(\w+)\s+=\s+(-?\d+)", out, re.M))
    if not kv:
        return None
    g = lambda k: int(kv[k]) if k in kv else None
    return {"layer": g("audio_layer"), "mode": g("audio_mode"), "bitrate": g("audio_bitrate"),
            "sample_rate": g("audio_frequency"), "crc": g("error_protection"),
            "private": g("extension"), "copyright": g("copyright"), "original": g("original"),
            "emphasis": g("emphasis")}


def mode_from_channels(ch):
    return {1: 3, 2: 0}.get(ch)


def parse_ffprobe(out):
    kv = dict(re.findall(r"^(\w+)=(.*)$", out, re.M))
    if "codec_name" not in kv:
        return None
    layer = {"mp1": 1, "mp2": 2, "mp3": 3}.get(kv["codec_name"])
    ch = int(kv["channels"]) if kv.get("channels", "").isdigit() else None
    br = int(kv["bit_rate"]) // 1000 if kv.get("bit_rate", "").isdigit() else None
    sr = int(kv["sample_rate"]) if kv.get("sample_rate", "").isdigit() else None
    return {"layer": layer, "mode": mode_from_channels(ch), "bitrate_kbps": br,
            "sample_rate": sr}


def parse_mediainfo(out):
    try:
        tracks = json.loads(out)["media"]["track"]
    except (ValueError, KeyError, TypeError):
        return None
    audio = [t for t in tracks if t.get("@type") == "Audio"]
    if not audio:
        return None
    a = audio[0]
    lm = re.search(r"Layer (\d)", a.get("Format_Profile", ""))
    mode = None
    for k in ("Mode", "Format_Settings_Mode"):
        if k in a:
            mode = {"stereo": 0, "joint stereo": 1, "dual mono": 2, "dual channel": 2,
                    "mono": 3, "single channel": 3}.get(a[k].lower())
    if mode is None and str(a.get("Channels", "")).isdigit():
        mode = mode_from_channels(int(a["Channels"]))
    emph = {"none": 0, "50/15ms": 1, "50/15 ms": 1, "ccitt j.17": 3}.get(
        a.get("Format_Settings_Emphasis", "").lower())
    br = int(float(a["BitRate"])) // 1000 if "BitRate" in a else None
    sr = int(float(a["SamplingRate"])) if "SamplingRate" in a else None
    return {"layer": int(lm.group(1)) if lm else None, "mode": mode, "bitrate_kbps": br,
            "sample_rate": sr, "emphasis": emph}


def grade(found, truth):
    """One cell per field: ✓ right, ✗ wrong, – not reported."""
    if found is None:
        return ["cannot open"] + [""] * (len(FIELDS) - 1)
    want = {"layer": truth["layer"], "mode": truth["mode"], "sample_rate": truth["sample_rate"],
            "crc": truth["crc"], "private": truth["private"], "copyright": truth["copyright"],
            "original": truth["original"], "emphasis": truth["emphasis"]}
    cells = []
    for f in FIELDS:
        if f == "bitrate":
            if found.get("bitrate") is not None:
                got, exp = found["bitrate"], truth["bitrate_index"]
            elif found.get("bitrate_kbps") is not None:
                got, exp = found["bitrate_kbps"], truth["bitrate_kbps"]
            else:
                cells.append("–")
                continue
        else:
            got, exp = found.get(f), want[f]
            if got is None:
                cells.append("–")
                continue
        cells.append("✓" if got == exp else "✗ (%s)" % got)
    return cells


# ---------------------------------------------------------------- instruction counts

def callgrind_per_call(cmd, env, n):
    """User-space instructions per call of the counted loop (callgrind; the kernel's work in
    system calls is not counted)."""
    p = subprocess.run(["valgrind", "--tool=callgrind", "--toggle-collect=*countedLoop*",
                        "--callgrind-out-file=/dev/null"] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, env=env, check=False)
    m = re.search(r"I\s+refs:\s+([\d,]+)", p.stderr.decode(errors="replace"))
    return int(m.group(1).replace(",", "")) / n if m and p.returncode == 0 else None


def kinstr(v):
    return "n/a" if v is None else "{:,.0f} k".format(v / 1000)


# ---------------------------------------------------------------- 1. stream import

def run_timed(cmd, env):
    t0 = time.perf_counter()
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, check=False)
    return (time.perf_counter() - t0) * 1000.0, p


def bench_import(a, out):
    media = a.media
    env = dict(os.environ, LD_LIBRARY_PATH=os.path.join(a.build, "lib"))
    mpa = os.path.join(a.build, "bin", "mpa-config")
    files = [("elementary (.mp2)", "es.mp2"), ("program (.mpg)", "ps.mpg"),
             ("transport (.ts)", "ts.ts"), ("MP4 (.mp4)", "mp4.mp4"),
             ("DVD (.IFO)", "dvd/VIDEO_TS/VTS_01_0.IFO")]
    if not a.short:
        files += [("transport 1 GB (.ts)", "big.ts"), ("MP4 1 GB, index at end", "big.mp4")]
    files = [(n, os.path.join(media, f)) for n, f in files if os.path.exists(os.path.join(media, f))]
    truth = json.load(open(os.path.join(media, "truth.json")))
    tools = {"ours": lambda f: [mpa, "import", f]}
    if shutil.which("ffprobe"):
        tools["ffprobe"] = lambda f: ["ffprobe", "-v", "error", "-select_streams", "a:0",
                                      "-show_streams", f]
    if shutil.which("mediainfo"):
        tools["mediainfo"] = lambda f: ["mediainfo", "--Output=JSON", f]
    missing = [t for t in ("ffprobe", "mediainfo") if t not in tools]

    out.append("## 1. Stream import\n")
    out.append("Whole process: `mpa-config import FILE` against `ffprobe -v error "
               "-select_streams a:0 -show_streams FILE` and `mediainfo --Output=JSON FILE`, "
               "%d rounds, each round running the three once in a shuffled order; ratio = "
               "peer's time / ours in the same round, median [25th–75th percentile]. "
               "Files are in the page cache (each is read once before timing).\n" % a.rounds)
    if missing:
        out.append("Peers missing, skipped: %s.\n" % ", ".join(missing))
    times = {(t, f): [] for t in tools for _, f in files}
    outputs = {}
    for _, f in files:
        for t in tools:
            _, p = run_timed(tools[t](f), env)  # warm-up; its output is the correctness answer
            outputs[(t, f)] = p.stdout.decode(errors="replace") if p.returncode == 0 else None
    for r in range(a.rounds):
        for _, f in files:
            order = list(tools)
            random.shuffle(order)
            for t in order:
                ms, _ = run_timed(tools[t](f), env)
                times[(t, f)].append(ms)
    hdr = "| File | size | ours ms | ffprobe ms | mediainfo ms | ffprobe / ours | goal ≥ 10 " \
          "| mediainfo / ours | goal ≥ 2 |"
    out.append(hdr)
    out.append("|" + "---|" * (hdr.count("|") - 1))
    goals = {"whole_ffprobe": True, "whole_mediainfo": True, "inproc": True, "bytes": True}
    for name, f in files:
        row = [name, human_bytes(os.path.getsize(f) if not f.endswith(".IFO") else
                                 os.path.getsize(f) + os.path.getsize(
                                     f.replace("_0.IFO", "_1.VOB")))]
        row.append(spread(times[("ours", f)]))
        for t in ("ffprobe", "mediainfo"):
            row.append(spread(times[(t, f)]) if t in tools else "n/a")
        for t, goal, key in (("ffprobe", 10, "whole_ffprobe"), ("mediainfo", 2, "whole_mediainfo")):
            if t not in tools:
                row += ["n/a", "n/a"]
                continue
            ok_peer = outputs[(t, f)] is not None
            rr = ratios(times[(t, f)], times[("ours", f)])
            row.append(spread(rr) + ("" if ok_peer else " (peer failed)"))
            met = med(rr) >= goal
            goals[key] = goals[key] and met
            row.append(verdict(met))
        out.append("| " + " | ".join(row) + " |")
    out.append("")

    # In process.
    prog = os.path.join(a.build, "bench", "qb_bench_import")
    module = os.path.join(a.build, "lib", "qb_config_mpa.so")
    calls = 3 if a.short else 10
    p = subprocess.run([prog, module, str(a.rounds), str(calls)] + [f for _, f in files],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, check=False)
    inproc = {}
    for line in p.stdout.decode().splitlines():
        try:
            d = json.loads(line)
            inproc[d["file"]] = d
        except ValueError:
            pass
    out.append("In process: `MPAConfigLoad` against `avformat_open_input` + "
               "`avformat_find_stream_info` (+ `avformat_close_input`) on the same file, in one "
               "program (bench/bench_import.cpp), %d rounds of %d calls each side, the side "
               "going first alternating; ratio = libavformat / ours per round.\n"
               % (a.rounds, calls))
    if p.returncode != 0:
        out.append("qb_bench_import failed: `%s`\n" % p.stderr.decode(errors="replace").strip())
    hdr = "| File | ours µs | libavformat µs | libavformat / ours | goal ≥ 20 |"
    out.append(hdr)
    out.append("|---|---|---|---|---|")
    for name, f in files:
        d = inproc.get(f)
        if not d:
            out.append("| %s | n/a | n/a | n/a | n/a |" % name)
            goals["inproc"] = False
            continue
        ours_ok = "" if d["ours_ok"] else " (load failed)"
        if not d["lavf_available"]:
            out.append("| %s | %s%s | not built | n/a | n/a |" % (name, spread(d["ours_us"], "{:.1f}"), ours_ok))
            continue
        rr = ratios(d["lavf_us"], d["ours_us"])
        lavf = spread(d["lavf_us"], "{:.0f}") + ("" if d["lavf_ok"] else " (cannot open)")
        met = d["ours_ok"] and med(rr) >= 20
        if d["lavf_ok"]:
            goals["inproc"] = goals["inproc"] and met
        out.append("| %s | %s%s | %s | %s | %s |" % (name, spread(d["ours_us"], "{:.1f}"), ours_ok,
                   lavf, spread(rr, "{:.1f}"), verdict(met) if d["lavf_ok"] else "no peer answer"))
    out.append("")

    if shutil.which("valgrind") and not a.short:
        out.append("Instruction counts (callgrind, user space only: the kernel's work in "
                   "system calls, such as mapping the library, is not counted), per call of the "
                   "same in-process operations, small files:\n")
        out.append("| File | ours | libavformat | libavformat / ours |")
        out.append("|---|---|---|---|")
        for name, f in files:
            if os.path.getsize(f) > 64 << 20:
                continue
            o = callgrind_per_call([prog, "count", module, "ours", f, "10"], env, 10)
            l = callgrind_per_call([prog, "count", module, "lavf", f, "10"], env, 10)
            ratio = "%.1f" % (l / o) if o and l else "n/a"
            out.append("| %s | %s | %s | %s |" % (name, kinstr(o), kinstr(l), ratio))
        out.append("")

    # Bytes read.
    if shutil.which("strace"):
        out.append("Bytes read from the media files (strace of the whole process: read, pread, "
                   "readv families on descriptors opened on files under the media folder; "
                   "memory-mapped bytes listed apart). Goal: ours ≤ 256 KiB from any file.\n")
        out.append("| File | size | ours | ffprobe | mediainfo | goal ≤ 256 KiB |")
        out.append("|---|---|---|---|---|---|")
        for name, f in files:
            cells = []
            ours_read = None
            for t in ("ours", "ffprobe", "mediainfo"):
                if t not in tools:
                    cells.append("n/a")
                    continue
                rd, mp = strace_bytes(tools[t](f), media, env)
                if t == "ours":
                    ours_read = rd + mp
                cells.append(human_bytes(rd) + (" + %s mapped" % human_bytes(mp) if mp else ""))
            met = ours_read is not None and ours_read <= 256 * 1024
            goals["bytes"] = goals["bytes"] and met
            size = os.path.getsize(f)
            out.append("| %s | %s | %s | %s |" % (name, human_bytes(size), " | ".join(cells),
                                                  verdict(met)))
        out.append("")
    else:
        out.append("strace missing: bytes read not measured.\n")

    # Correctness.
    out.append("Correctness on the same files. The truth is the twolame stream in every file: "
               "Layer II, dual channel, 224 kbit/s, 48 kHz, CRC, private bit, copyright, "
               "original, emphasis 50/15 µs (bench/make_media.sh; read back from its first "
               "frame header). ✓ right, ✗ wrong (what it said), – not reported. Mode for "
               "ffprobe and mediainfo is derived from their channel count where they give no "
               "mode (two channels: stereo; they do not tell dual channel or joint stereo from "
               "stereo); bitrate is the index for ours, kbit/s for the peers.\n")
    out.append("| File | tool | " + " | ".join(FIELDS) + " |")
    out.append("|---|---|" + "---|" * len(FIELDS))
    parsers = {"ours": parse_ours, "ffprobe": parse_ffprobe, "mediainfo": parse_mediainfo}
    for name, f in files:
        for t in tools:
            o = outputs[(t, f)]
            found = parsers[t](o) if o is not None else None
            out.append("| %s | %s | %s |" % (name, t, " | ".join(grade(found, truth))))
    out.append("")
    return goals


# ---------------------------------------------------------------- 2. load and save

def count_syscalls(cmd, env, workdir):
    with tempfile.NamedTemporaryFile(prefix="qb_strace_", suffix=".log", delete=False) as t:
        logname = t.name
    try:
        subprocess.run(["strace", "-f", "-qq", "-o", logname, "-e",
                        "trace=fsync,fdatasync,openat,rename,renameat,renameat2,link,linkat,"
                        "unlink,unlinkat"] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, check=False)
        syncs = 0
        lock = False
        renames = 0
        for line in open(logname, errors="replace"):
            if re.search(r"\b(fsync|fdatasync)\(", line):
                syncs += 1
            if re.search(r"\brename(at2?)?\(", line):
                renames += 1
            if ".lock" in line and workdir in line and "openat(" in line and "O_CREAT" in line:
                lock = True
        return syncs, renames, lock
    finally:
        os.unlink(logname)


def keeps(template, result):
    t = open(template).read().splitlines()
    r = open(result).read().splitlines()
    comments = [l for l in t if "#" in l]
    kept_comments = sum(1 for c in comments if any(c.split("#", 1)[1].strip() in x for x in r))
    keys = lambda ls: [re.split(r"\s*=", l, 1)[0].strip() for l in ls
                       if "=" in l and not l.startswith("#") and not l.startswith("[")]
    order_kept = keys(t) == keys(r)[:len(keys(t))]
    sections = [l.split("]")[0] + "]" for l in t if l.startswith("[")]
    sections_r = [l.split("]")[0] + "]" for l in r if l.startswith("[")]
    from collections import Counter
    left = Counter(r)
    verbatim = 0
    for l in t:
        if left[l] > 0:
            left[l] -= 1
            verbatim += 1
    return {"comments": "%d of %d" % (kept_comments, len(comments)),
            "verbatim": "%d of %d" % (verbatim, len(t)),
            "bytes": "%d → %d" % (os.path.getsize(template), os.path.getsize(result)),
            "key order": "kept" if order_kept else "changed (sorted)",
            "section header": ("`[MPA Settings]`" if "[MPA Settings]" in sections_r
                               else " ".join("`%s`" % s for s in sections_r if "MPA" in s)),
            "sections in order": "kept" if sections == sections_r else
            "changed: " + " ".join(sections_r),
            "lines": "%d → %d" % (len(t), len(r))}


def bench_store(a, out):
    env = dict(os.environ, LD_LIBRARY_PATH=os.path.join(a.build, "lib"))
    prog = os.path.join(a.build, "bench", "qb_bench_store")
    module = os.path.join(a.build, "lib", "qb_config_mpa.so")
    template = os.path.join(HERE, "data", "typical.cfg")
    places = [("tmpfs (/dev/shm)", "/dev/shm"), ("disk (%s)" % a.disk, a.disk)]
    out.append("## 2. Load and save\n")
    out.append("`MPAConfigLoad` / `MPAConfigSave` on bench/data/typical.cfg (30 lines, comments, "
               "four other sections) against QSettings (IniFormat: the same eleven keys read, "
               "set and `sync()`ed) and the floors: reading the file's bytes (open, read, close) "
               "and an atomic save (temporary file, write, one fsync, rename). Each operation "
               "runs CALLS times back to back per round, the order rotating per round, over 64 "
               "copies of the file (so that QSettings' cache of parsed files cannot answer); "
               "µs per call, median [25th–75th] over rounds; ratio per round.\n")
    hdr = "| Place | load ours µs | load QSettings µs | read floor µs | ours / floor | goal ≤ 2 " \
          "| save ours µs | save QSettings µs | atomic floor µs | ours / floor | goal ≤ 1.2 |"
    out.append(hdr)
    out.append("|" + "---|" * (hdr.count("|") - 1))
    goals = {"load": True, "save": True}
    for name, place in places:
        work = tempfile.mkdtemp(prefix="qb_bench_store_", dir=place)
        try:
            calls = 50 if place == "/dev/shm" else 10
            rounds = max(3, a.rounds if place == "/dev/shm" else a.rounds // 2)
            if a.short:
                calls, rounds = 5, 3
            p = subprocess.run([prog, "time", module, work, template, str(rounds), str(calls)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                               check=False)
            try:
                d = json.loads(p.stdout.decode())
            except ValueError:
                out.append("| %s | qb_bench_store failed: %s |" % (name,
                           p.stderr.decode(errors="replace").strip()))
                goals["load"] = goals["save"] = False
                continue
            lr = ratios(d["load_ours_us"], d["load_floor_us"])
            sr = ratios(d["save_ours_us"], d["save_floor_us"])
            goals["load"] = goals["load"] and med(lr) <= 2
            goals["save"] = goals["save"] and med(sr) <= 1.2
            f1 = "{:.1f}"
            out.append("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                name, spread(d["load_ours_us"], f1), spread(d["load_qsettings_us"], f1),
                spread(d["load_floor_us"], f1), spread(lr), verdict(med(lr) <= 2),
                spread(d["save_ours_us"], f1), spread(d["save_qsettings_us"], f1),
                spread(d["save_floor_us"], f1), spread(sr), verdict(med(sr) <= 1.2)))
        finally:
            shutil.rmtree(work, ignore_errors=True)
    out.append("")

    if shutil.which("valgrind") and not a.short:
        work = tempfile.mkdtemp(prefix="qb_bench_count_", dir="/dev/shm")
        try:
            counts = {op: callgrind_per_call([prog, "count", module, work, template, op, "20"],
                                             env, 20)
                      for op in ("load", "qload", "fload", "save", "qsave", "fsave")}
        finally:
            shutil.rmtree(work, ignore_errors=True)
        out.append("Instruction counts per call (callgrind, tmpfs, user space only; the floors "
                   "are almost all system calls, which callgrind does not count, so only ours "
                   "against QSettings compares here):\n")
        out.append("| Operation | ours | QSettings | floor | QSettings / ours |")
        out.append("|---|---|---|---|---|")
        for label, o, q, fl in (("load", "load", "qload", "fload"),
                                ("save", "save", "qsave", "fsave")):
            ratio = "%.1f" % (counts[q] / counts[o]) if counts[o] and counts[q] else "n/a"
            out.append("| %s | %s | %s | %s | %s |" % (label, kinstr(counts[o]),
                                                      kinstr(counts[q]), kinstr(counts[fl]),
                                                      ratio))
        out.append("")

    work = tempfile.mkdtemp(prefix="qb_bench_keep_", dir=a.disk)
    try:
        rows = []
        for label, op, fname in (("ours (`MPAConfigSave`)", "save", "ours.cfg"),
                                 ("QSettings", "qsave", "qsettings.ini"),
                                 ("atomic floor", "fsave", "floor.cfg")):
            path = os.path.join(work, fname)
            shutil.copy(template, path)
            syncs = renames = lock = None
            if shutil.which("strace"):
                syncs, renames, lock = count_syscalls([prog, "once", module, path, op], env, work)
                shutil.copy(template, path)
            subprocess.run([prog, "once", module, path, op], env=env, check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            k = keeps(template, path)
            if label.startswith("ours"):
                goals["one_sync"] = syncs == 1 and not lock
            rows.append([label, "n/a" if syncs is None else str(syncs),
                         "n/a" if renames is None else str(renames),
                         "n/a" if lock is None else ("yes" if lock else "no"), k["comments"],
                         k["key order"], k["section header"], k["sections in order"],
                         k["lines"], k["verbatim"], k["bytes"]])
        out.append("What one save does and keeps (the same eleven values written into a copy of "
                   "typical.cfg; system calls from strace). Lines not kept verbatim by ours are "
                   "the changed values and the key lines of other sections, which the aligned "
                   "writer pads to 31 characters.\n")
        out.append("| Saver | fsync/fdatasync | renames | lock file | comments kept | key order "
                   "| section header written | sections | lines | lines kept verbatim | bytes |")
        out.append("|---|---|---|---|---|---|---|---|---|---|---|")
        for r in rows:
            out.append("| " + " | ".join(r) + " |")
        out.append("")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return goals


# ---------------------------------------------------------------- 3. dialog

def start_xvfb():
    if not shutil.which("Xvfb"):
        return None, None
    for n in range(140, 180):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            continue
        proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                return proc, ":%d" % n
            time.sleep(0.05)
        proc.kill()
    return None, None


def bench_dialog(a, out):
    prog = os.path.join(a.build, "bench", "qb_bench_dialog")
    module = os.path.join(a.build, "lib", "qb_config_mpa.so")
    base = dict(os.environ, LD_LIBRARY_PATH=os.path.join(a.build, "lib"))
    base.pop("DISPLAY", None)
    platforms = [("offscreen", dict(base, QT_QPA_PLATFORM="offscreen"))]
    xvfb, display = (None, None) if a.short else start_xvfb()
    if display:
        platforms.append(("xcb (Xvfb)", dict(base, QT_QPA_PLATFORM="xcb", DISPLAY=display)))
    rounds = 2 if a.short else max(5, a.rounds // 2)
    changes = 20 if a.short else 200
    out.append("## 3. Dialog start-up and interaction\n")
    out.append("Time from the `MPAConfigDialog` call (flags basic, files, coloured; an "
               "application object of its own) to the first painted frame of the dialog, "
               "against a bare QDialog with the same number of widgets built the same way (its "
               "own QApplication made inside the timed call); first and second dialog of one "
               "process; %d fresh processes per side, interleaved. One change: a click on the "
               "copyright box (QTest::mouseClick), which runs the change set, the working copy, "
               "`updateControls()` and the check, %d clicks. Peak resident memory: ru_maxrss of "
               "the process after its two dialogs. \"Own application\": no HostApplicationFlag, the "
               "module makes and destroys a QApplication in each call (and the bare side does "
               "the same); \"host application\": HostApplicationFlag with the benchmark's "
               "QApplication, made before the timed calls (the bare side shows its dialogs under "
               "the same kind of object).\n" % (rounds, changes))
    if not display and not a.short:
        out.append("Xvfb missing: only offscreen measured.\n")
    goals = {"first": True, "second": True, "change": True, "memory": True}
    hdr = "| Platform, application object | widgets | first ms ours | first ms bare | ours / bare | goal ≤ 1.3 | " \
          "second ms ours | second ms bare | goal < 3 ms | one change µs | goal < 200 µs | " \
          "peak RSS MiB ours | bare | ours / bare | goal ≤ 1.2 |"
    out.append(hdr)
    out.append("|" + "---|" * (hdr.count("|") - 1))
    try:
        for pname, env in platforms:
            for hosting, mside, bside in (("own application", "module", "bare"),
                                          ("host application", "module-host", "bare-host")):
                mod, bare = [], []
                widgets = None
                error = None
                for r in range(rounds):
                    order = [mside, bside] if r % 2 == 0 or widgets is None else [bside, mside]
                    for side in order:
                        if side == "module":
                            cmd = [prog, side, module, str(changes if r == 0 else 0)]
                        elif side == "module-host":
                            cmd = [prog, side, module]
                        else:
                            cmd = [prog, side, str(widgets or 60)]
                        p = None
                        try:
                            p = subprocess.run(cmd, stdout=subprocess.PIPE,
                                               stderr=subprocess.PIPE, env=env, timeout=60,
                                               check=False)
                            d = json.loads(p.stdout.decode().strip().splitlines()[-1])
                        except (ValueError, IndexError, subprocess.TimeoutExpired) as e:
                            error = "%s: %s" % (side, "timed out" if isinstance(
                                e, subprocess.TimeoutExpired) else
                                p.stderr.decode(errors="replace").strip()[-300:])
                            break
                        (mod if side == mside else bare).append(d)
                        if side == mside and widgets is None:
                            widgets = d["widgets"]
                    if error:
                        break
                label = "%s, %s" % (pname, hosting)
                if error or not mod or not bare:
                    out.append("| %s | failed: %s |" % (label, error or "no result"))
                    for k in goals:
                        goals[k] = False
                    continue
                n = min(len(mod), len(bare))
                fr = ratios([m["first_ms"] for m in mod[:n]], [b["first_ms"] for b in bare[:n]])
                ch = [c for m in mod for c in m["change_us"]]
                mr = ratios([m["maxrss_kb"] for m in mod[:n]], [b["maxrss_kb"] for b in bare[:n]])
                second = [m["second_ms"] for m in mod]
                f1 = "{:.1f}"
                goals["first"] &= med(fr) <= 1.3
                goals["second"] &= med(second) < 3
                goals["memory"] &= med(mr) <= 1.2
                if mside == "module":
                    goals["change"] &= bool(ch) and med(ch) < 200
                out.append("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s "
                           "| %s |" % (
                               label, widgets, spread([m["first_ms"] for m in mod], f1),
                               spread([b["first_ms"] for b in bare], f1), spread(fr),
                               verdict(med(fr) <= 1.3), spread(second, f1),
                               spread([b["second_ms"] for b in bare], f1),
                               verdict(med(second) < 3),
                               spread(ch, "{:.0f}") if ch else "–",
                               verdict(bool(ch) and med(ch) < 200) if mside == "module" else "–",
                               spread([m["maxrss_kb"] / 1024 for m in mod], f1),
                               spread([b["maxrss_kb"] / 1024 for b in bare], f1), spread(mr),
                               verdict(med(mr) <= 1.2)))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    out.append("")
    return goals


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--media", required=True)
    ap.add_argument("--disk", required=True, help="a folder on disk for the save benchmark")
    ap.add_argument("--out", required=True)
    ap.add_argument("--rounds", type=int, default=15)
    ap.add_argument("--short", action="store_true")
    ap.add_argument("--only", default="import,store,dialog")
    ap.add_argument("--readme", help="README whose results section gets the report")
    a = ap.parse_args()
    if a.short:
        a.rounds = 3
    out = ["# Benchmark results\n",
           "Measured %s on %s (%d cores), %s mode, by `bench/run.sh%s`.\n" % (
               time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), os.uname().nodename,
               os.cpu_count(), "short" if a.short else "full", " --short" if a.short else "")]
    summary = []
    parts = a.only.split(",")
    if "import" in parts:
        log("bench: stream import")
        g = bench_import(a, out)
        summary += [("whole process ≥ 10× faster than ffprobe on every file", g["whole_ffprobe"]),
                    ("whole process ≥ 2× faster than mediainfo on every file", g["whole_mediainfo"]),
                    ("in process ≥ 20× faster than libavformat", g["inproc"]),
                    ("≤ 256 KiB read from any file", g["bytes"])]
    if "store" in parts:
        log("bench: load and save")
        g = bench_store(a, out)
        summary += [("load within 2× the read floor", g["load"]),
                    ("save within 1.2× the atomic-save floor", g["save"]),
                    ("one fsync per save, no lock file", g.get("one_sync", False))]
    if "dialog" in parts:
        log("bench: dialog")
        g = bench_dialog(a, out)
        summary += [("first dialog within 1.3× the bare one", g["first"]),
                    ("second dialog under 3 ms", g["second"]),
                    ("one change under 200 µs", g["change"]),
                    ("peak memory within 1.2× the bare dialog's", g["memory"])]
    out.insert(2, "## Goals\n\n| Goal | result |\n|---|---|\n" + "\n".join(
        "| %s | %s |" % (s, verdict(ok)) for s, ok in summary) + "\n")
    text = "\n".join(out) + "\n"
    with open(a.out, "w") as f:
        f.write(text)
    if a.readme:
        splice_readme(a.readme, text)
    print(text)
    return 0


def splice_readme(readme, text):
    """Puts the report between the results markers of bench/README.md."""
    begin, end = "<!-- results: begin -->", "<!-- results: end -->"
    try:
        doc = open(readme).read()
    except OSError:
        return
    if begin not in doc or end not in doc:
        return
    body = text.replace("# Benchmark results\n", "", 1)
    body = re.sub(r"^## ", "### ", body, flags=re.M)
    head, rest = doc.split(begin, 1)
    _, tail = rest.split(end, 1)
    with open(readme, "w") as f:
        f.write(head + begin + "\n" + body.strip() + "\n" + end + tail)


if __name__ == "__main__":
    sys.exit(main())
