#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The encode benchmark: mpa-config encode against the twolame command, ffmpeg's mp2 encoder and
ffmpeg's libtwolame encoder, on the same input with the same bitrate and mode.

Called by bench/run.sh (see bench/README.md): speed in rounds with the sides in a shuffled
order, peak memory for a 10- and a 60-minute input, the decoded signal-to-noise ratio of each
encoder's output, how a parallel encode differs from a one-job encode, and Layer I at
384 kbit/s against Layer II at 192 kbit/s. Writes one Markdown report.
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

from bench_quality import quality_table as bench_quality_table

RATE = 48000
KBPS = 224


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def sh(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def need(cmd):
    if not shutil.which(cmd):
        sys.exit("bench_encode: %s is not installed" % cmd)


def pct(values, p):
    v = sorted(values)
    k = (len(v) - 1) * p
    lo, hi = int(k), min(int(k) + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (k - lo)


def spread(values, fmt="{:.2f}"):
    if not values:
        return "n/a"
    return (fmt + " [" + fmt + "–" + fmt + "]").format(statistics.median(values),
                                                      pct(values, 0.25), pct(values, 0.75))


# --- inputs ---------------------------------------------------------------------------------

def make_inputs(media, seconds):
    """The three test signals at 48 kHz stereo, 16 bits, of the given length."""
    os.makedirs(media, exist_ok=True)
    s = str(seconds)
    made = {}
    specs = {
        "sweep": [["synth", s, "sine", "20-20000", "sine", "20-20000", "vol", "0.5"]],
        "pink": [["synth", s, "pinknoise", "pinknoise", "vol", "0.5"]],
        # A music-like mix: a bass line, a chord with vibrato and tremolo, and noise bursts
        # in the highs, mixed by sox -m.
        "music": [["synth", s, "sine", "110", "sine", "165", "tremolo", "2", "60"],
                  ["synth", s, "square", "440", "square", "554", "tremolo", "5", "80",
                   "lowpass", "3000", "vol", "0.4"],
                  ["synth", s, "pinknoise", "pinknoise", "highpass", "5000", "tremolo", "8",
                   "100", "vol", "0.3"]],
    }
    for name, parts in specs.items():
        out = os.path.join(media, "%s-%ss.wav" % (name, s))
        made[name] = out
        if os.path.exists(out):
            continue
        pieces = []
        for i, p in enumerate(parts):
            piece = out + ".part%d.wav" % i if len(parts) > 1 else out
            r = sh(["sox", "-R", "-r", str(RATE), "-c", "2", "-n", "-b", "16", piece] + p)
            if r.returncode:
                sys.exit(r.stderr.decode())
            pieces.append(piece)
        if len(pieces) > 1:
            r = sh(["sox", "-R", "-m"] + pieces + ["-b", "16", out, "norm", "-3"])
            if r.returncode:
                sys.exit(r.stderr.decode())
            for p in pieces:
                os.unlink(p)
    return made


def make_long(media, ten, minutes):
    out = os.path.join(media, "music-%dmin.wav" % minutes)
    if not os.path.exists(out):
        r = sh(["sox"] + [ten] * (minutes // 10) + [out])
        if r.returncode:
            sys.exit(r.stderr.decode())
    return out


# --- encoders -------------------------------------------------------------------------------

def write_cfg(mpa, path, **kv):
    args = [mpa, "set", path] + ["%s=%d" % (k, v) for k, v in kv.items()]
    r = sh(args)
    if r.returncode:
        sys.exit(r.stderr.decode())


def encoders(mpa, cfg, jobs_list, psy):
    """name -> function(in, out) giving the command line."""
    e = {"ours, 1 job": lambda i, o: [mpa, "encode", "--quiet", "--jobs", "1", "--settings",
                                      cfg, i, o]}
    for n in jobs_list:
        e["ours, %d jobs" % n] = (lambda n: lambda i, o: [mpa, "encode", "--quiet", "--jobs",
                                                         str(n), "--settings", cfg, i, o])(n)
    e["twolame command"] = lambda i, o: ["twolame", "--quiet", "-b", str(KBPS), "-m", "s", "-P",
                                         str(psy), i, o]
    e["ffmpeg -c:a mp2"] = lambda i, o: ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", i,
                                         "-c:a", "mp2", "-b:a", "%dk" % KBPS, "-f", "mp2", o]
    e["ffmpeg -c:a libtwolame"] = lambda i, o: ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i",
                                                i, "-c:a", "libtwolame", "-b:a", "%dk" % KBPS,
                                                "-mode", "stereo", "-psymodel", str(psy),
                                                "-f", "mp2", o]
    return e


def timed(cmd):
    t = time.perf_counter()
    r = sh(cmd)
    dt = time.perf_counter() - t
    if r.returncode:
        raise RuntimeError("%s: %s" % (" ".join(cmd), r.stderr.decode().strip()))
    return dt


def timed_cpu(cmd):
    """Wall time and CPU time (user + system, the process and its threads) of one run."""
    t = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = p.stderr.read()
    _, status, usage = os.wait4(p.pid, 0)
    dt = time.perf_counter() - t
    p.stderr.close()
    if status:
        raise RuntimeError("%s: %s" % (" ".join(cmd), err.decode().strip()))
    return dt, usage.ru_utime + usage.ru_stime


def peak_rss_kib(cmd):
    r = sh(["/usr/bin/time", "-v"] + cmd)
    if r.returncode:
        raise RuntimeError(r.stderr.decode())
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr.decode())
    return int(m.group(1))


# --- decoding and comparing -----------------------------------------------------------------

def decode(path, rate=RATE, channels=2):
    r = sh(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "f32le", "-ac",
            str(channels), "-ar", str(rate), "-"])
    if r.returncode:
        raise RuntimeError(r.stderr.decode())
    return np.frombuffer(r.stdout, dtype=np.float32).reshape(-1, channels)


def read_wav(path):
    return decode(path)


def best_lag(ref, test, max_lag=4000):
    """The delay of test against ref (samples), by cross-correlation of the first seconds."""
    n = min(len(ref), len(test), RATE * 4)
    a = ref[:n].mean(axis=1, dtype=np.float64)
    b = test[:n + max_lag].mean(axis=1, dtype=np.float64)
    size = 1 << (len(b) + n).bit_length()
    corr = np.fft.irfft(np.fft.rfft(b, size) * np.conj(np.fft.rfft(a, size)), size)
    return int(np.argmax(corr[:max_lag + 1]))


def snr_db(ref, test):
    lag = best_lag(ref, test)
    test = test[lag:]
    n = min(len(ref), len(test))
    # Leave out the first and last frame: the encoders start and end differently.
    a = ref[1152:n - 1152].astype(np.float64)
    b = test[1152:n - 1152].astype(np.float64)
    noise = np.sum((a - b) ** 2)
    return 10 * np.log10(np.sum(a ** 2) / noise) if noise > 0 else float("inf"), lag


def split_frames(data):
    """Frame boundaries of an MPEG-1/2 Layer I/II stream."""
    rates = {(1, 3): [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
             (1, 2): [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
             (0, 3): [0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
             (0, 2): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]}
    freqs = {1: [44100, 48000, 32000], 0: [22050, 24000, 16000]}
    frames, i = [], 0
    while i + 4 <= len(data):
        if data[i] != 0xFF or (data[i + 1] & 0xE0) != 0xE0:
            raise ValueError("lost sync at byte %d" % i)
        mpeg1 = (data[i + 1] >> 3) & 1
        layer_bits = (data[i + 1] >> 1) & 3
        kbps = rates[(mpeg1, layer_bits)][data[i + 2] >> 4]
        fs = freqs[mpeg1][(data[i + 2] >> 2) & 3]
        pad = (data[i + 2] >> 1) & 1
        n = (12000 * kbps // fs + pad) * 4 if layer_bits == 3 else 144000 * kbps // fs + pad
        frames.append(data[i:i + n])
        i += n
    return frames


# --- the parts ------------------------------------------------------------------------------

def bench_speed(a, mpa, cfg, psy, ten, out, goals):
    jobs_list = [n for n in a.jobs if n > 1]
    enc = encoders(mpa, cfg, jobs_list, psy)
    work = tempfile.mkdtemp(prefix="bench-encode-", dir="/dev/shm" if os.path.isdir("/dev/shm")
                            else None)
    # Layer I at 384 kbit/s, one job: the encoder of our own, timed beside the others.
    cfg1 = os.path.join(os.path.dirname(cfg), "bench-l1.cfg")
    write_cfg(mpa, cfg1, audio_type=0, audio_frequency=RATE, audio_mode=0, audio_layer=1,
              psych_model=psy, audio_bitrate=12)
    enc["ours, Layer I 384 kbit/s, 1 job"] = lambda i, o: [mpa, "encode", "--quiet", "--jobs",
                                                           "1", "--settings", cfg1, i, o]
    times = {k: [] for k in enc}
    try:
        subprocess.run(["cat", ten], stdout=subprocess.DEVNULL, check=True)
        for rnd in range(a.rounds):
            order = list(enc)
            random.shuffle(order)
            for k in order:
                times[k].append(timed(enc[k](ten, os.path.join(work, "out.mp2"))))
            log("bench: encode round %d/%d" % (rnd + 1, a.rounds))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    secs = float(a.seconds)
    ref = times["twolame command"]
    out.append("### Speed: %d s of 48 kHz stereo, Layer II %d kbit/s stereo (one row: ours, "
               "Layer I 384 kbit/s), model %d\n"
               % (secs, KBPS, psy))
    out.append("%d rounds, shuffled order, output on tmpfs. Wall time per run; speed as a "
               "multiple of real time; ratio against the twolame command in the same round "
               "(above 1: faster than twolame).\n" % a.rounds)
    out.append("| encoder | wall time s | × real time | twolame time / its time |")
    out.append("|---|---|---|---|")
    for k in enc:
        r = [t2 / t1 for t1, t2 in zip(times[k], ref)]
        out.append("| %s | %s | %s | %s |" % (k, spread(times[k], "{:.2f}"),
                                             spread([secs / t for t in times[k]], "{:.0f}"),
                                             spread(r)))
    out.append("")
    for n in jobs_list:
        rn = statistics.median([t2 / t1 for t1, t2 in zip(times["ours, %d jobs" % n], ref)])
        goals.append(("%d jobs at least %.1f× the twolame command" % (n, 0.6 * n),
                      rn >= 0.6 * n, "%.2f×" % rn))


def bench_one_core(a, mpa, cfg, psy, ten, out, goals):
    """Ours (one job, Layer II and Layer I) and the twolame command pinned to one core each run
    (taskset), so that our reading and writing threads share the core with the encoder: the
    goals' figures. Wall and CPU time per run, the sides in a shuffled order in every round."""
    cfg1 = os.path.join(os.path.dirname(cfg), "bench-l1.cfg")
    enc = {"ours, 1 job": lambda i, o: [mpa, "encode", "--quiet", "--jobs", "1", "--settings",
                                        cfg, i, o],
           "twolame command": lambda i, o: ["twolame", "--quiet", "-b", str(KBPS), "-m", "s",
                                            "-P", str(psy), i, o],
           "ours, Layer I 384 kbit/s, 1 job": lambda i, o: [mpa, "encode", "--quiet", "--jobs",
                                                            "1", "--settings", cfg1, i, o]}
    pinned = shutil.which("taskset") is not None
    cores = os.cpu_count() or 1

    def pin(core):
        return ["taskset", "-c", str(core)] if pinned else []

    work = tempfile.mkdtemp(prefix="bench-encode-", dir="/dev/shm" if os.path.isdir("/dev/shm")
                            else None)
    wall = {k: [] for k in enc}
    cpu = {k: [] for k in enc}
    # Side by side: ours and the twolame command at the same time on two cores (swapped every
    # round), so that both meet the same load from the rest of the machine.
    pair = {"ours, 1 job": [], "twolame command": []}
    other = a.core + 1 if a.core + 1 < cores else a.core - 1
    try:
        subprocess.run(["cat", ten], stdout=subprocess.DEVNULL, check=True)
        for rnd in range(a.core_rounds):
            order = list(enc)
            random.shuffle(order)
            for k in order:
                w, c = timed_cpu(pin(a.core) + enc[k](ten, os.path.join(work, k[:4] + ".mp2")))
                wall[k].append(w)
                cpu[k].append(c)
            if pinned and other >= 0:
                started = time.perf_counter()
                procs = {}
                for i, k in enumerate(pair):
                    core = (a.core, other)[(i + rnd) % 2]
                    p = subprocess.Popen(pin(core) + enc[k](ten, os.path.join(work, "p%d.mp2" % i)),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    procs[p.pid] = k
                while procs:
                    pid, status, _ = os.wait4(-1, 0)
                    if pid in procs:
                        if status:
                            raise RuntimeError("%s failed side by side" % procs[pid])
                        pair[procs.pop(pid)].append(time.perf_counter() - started)
            log("bench: encode on one core, round %d/%d" % (rnd + 1, a.core_rounds))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    secs = float(a.seconds)
    out.append("### Speed on one core: the same input and settings, every run pinned to core %s\n"
               % (a.core if pinned else "(none: taskset is missing)"))
    out.append("%d rounds, shuffled order, each run under `taskset -c %s` (our reader and "
               "writer threads share the one core with the encoder). Wall time and CPU time "
               "(user + system) per run; ratios against the twolame command in the same round "
               "(above 1: faster than twolame). Side by side: in each round also ours and the "
               "twolame command at the same time, one on core %d and one on core %d (swapped "
               "every round), so that both meet the same load from the rest of the machine.\n"
               % (a.core_rounds, a.core, a.core, other))
    out.append("| encoder | wall time s | × real time | CPU time s | twolame wall / its wall "
               "| twolame CPU / its CPU | side by side: wall s | twolame wall / its wall |")
    out.append("|---|---|---|---|---|---|---|---|")
    ref_w, ref_c = wall["twolame command"], cpu["twolame command"]
    ref_p = pair["twolame command"]
    for k in enc:
        side = pair.get(k, [])
        out.append("| %s | %s | %s | %s | %s | %s | %s | %s |" % (
            k, spread(wall[k]), spread([secs / t for t in wall[k]], "{:.0f}"), spread(cpu[k]),
            spread([t2 / t1 for t1, t2 in zip(wall[k], ref_w)]),
            spread([t2 / t1 for t1, t2 in zip(cpu[k], ref_c)]),
            spread(side) if side else "–",
            spread([t2 / t1 for t1, t2 in zip(side, ref_p)]) if side else "–"))
    out.append("")
    one = statistics.median([t2 / t1 for t1, t2 in zip(wall["ours, 1 job"], ref_w)])
    goals.append(("one job at least as fast as the twolame command (one core)", one >= 1.0,
                  "%.2f×" % one))
    if ref_p:
        both = statistics.median([t2 / t1 for t1, t2 in zip(pair["ours, 1 job"], ref_p)])
        goals.append(("one job at least as fast as the twolame command (one core each, side "
                      "by side)", both >= 1.0, "%.2f×" % both))
    l1 = statistics.median([secs / t for t in wall["ours, Layer I 384 kbit/s, 1 job"]])
    goals.append(("Layer I at least 200× real time on one core", l1 >= 200.0, "%.0f×" % l1))


def bench_memory(a, mpa, cfg, inputs, out, goals):
    out.append("### Peak memory (/usr/bin/time -v, maximum resident set size)\n")
    out.append("| encoder | %s |" % " | ".join(name for name, _ in inputs))
    out.append("|---|" + "---|" * len(inputs))
    jobs_list = [1] + [n for n in a.jobs if n > 1]
    work = tempfile.mkdtemp(prefix="bench-encode-", dir="/dev/shm" if os.path.isdir("/dev/shm")
                            else None)
    try:
        rows = {}
        for n in jobs_list:
            rows["ours, %d job%s" % (n, "s" if n > 1 else "")] = [
                peak_rss_kib([mpa, "encode", "--quiet", "--jobs", str(n), "--settings", cfg, p,
                              os.path.join(work, "o.mp2")]) for _, p in inputs]
        rows["twolame command"] = [peak_rss_kib(["twolame", "--quiet", "-b", str(KBPS), p,
                                                 os.path.join(work, "o.mp2")])
                                   for _, p in inputs]
        rows["ffmpeg -c:a mp2"] = [peak_rss_kib(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i",
                                                 p, "-c:a", "mp2", "-b:a", "%dk" % KBPS, "-f",
                                                 "mp2", os.path.join(work, "o.mp2")])
                                   for _, p in inputs]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for k, v in rows.items():
        out.append("| %s | %s |" % (k, " | ".join("%.1f MiB" % (x / 1024) for x in v)))
    out.append("")
    for n in jobs_list:
        v = rows["ours, %d job%s" % (n, "s" if n > 1 else "")]
        flat = max(v) <= min(v) * 1.1 + 1024
        goals.append(("peak memory flat from 10 to 60 minutes (%d job%s)" %
                      (n, "s" if n > 1 else ""), flat,
                      " → ".join("%.1f MiB" % (x / 1024) for x in v)))


def bench_quality(a, mpa, cfg, psy, signals, out):
    enc = encoders(mpa, cfg, [], psy)
    work = tempfile.mkdtemp(prefix="bench-encode-")
    out.append("### Quality: decoded SNR (dB, higher is better), %d s signals, %d kbit/s stereo\n"
               % (a.quality_seconds, KBPS))
    out.append("Each output decoded by ffmpeg, aligned to the input by cross-correlation "
               "(the lag column: the encoder's delay in samples), SNR over all samples but the "
               "first and last frame.\n")
    out.append("| encoder | " + " | ".join(signals) + " | lag |")
    out.append("|---|" + "---|" * (len(signals) + 1))
    try:
        refs = {n: read_wav(p) for n, p in signals.items()}
        for k, f in enc.items():
            cells, lag = [], None
            for n, p in signals.items():
                o = os.path.join(work, "%s.mp2" % n)
                timed(f(p, o))
                s, lag = snr_db(refs[n], decode(o))
                cells.append("%.1f" % s)
            out.append("| %s | %s | %d |" % (k, " | ".join(cells), lag))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    out.append("")


def bench_layers(a, mpa, signals, out):
    work = tempfile.mkdtemp(prefix="bench-encode-")
    out.append("### Layer I at 384 kbit/s against Layer II at 192 kbit/s (ours, stereo, "
               "model 1; decoded SNR in dB)\n")
    out.append("| stream | " + " | ".join(signals) + " |")
    out.append("|---|" + "---|" * len(signals))
    try:
        refs = {n: read_wav(p) for n, p in signals.items()}
        for layer, index, kbps in [(1, 12, 384), (2, 10, 192)]:
            cfg = os.path.join(work, "l%d.cfg" % layer)
            write_cfg(mpa, cfg, audio_type=0, audio_frequency=RATE, audio_mode=0,
                      audio_layer=layer, psych_model=1, audio_bitrate=index)
            cells = []
            for n, p in signals.items():
                o = os.path.join(work, "%s.mp2" % n)
                r = sh([mpa, "encode", "--quiet", "--settings", cfg, p, o])
                if r.returncode:
                    reason = r.stderr.decode().strip().splitlines()[-1]
                    cells.append("n/a (%s)" % reason.replace("|", "/"))
                    continue
                cells.append("%.1f" % snr_db(refs[n], decode(o))[0])
            out.append("| Layer %s %d kbit/s | %s |" % ("I" * layer, kbps, " | ".join(cells)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    out.append("")


def bench_join(a, mpa, media, ten, out):
    """How a parallel encode differs from a one-job encode of the same input."""
    work = tempfile.mkdtemp(prefix="bench-encode-")
    n = max(a.jobs)
    out.append("### Parallel join: %d jobs against one job (10 minutes of the music mix)\n" % n)
    out.append("Frames compared byte for byte; both streams decoded by ffmpeg and compared "
               "sample by sample; SNR of the difference against the one-job decode.\n")
    out.append("| settings | input | frames | identical frames | differing samples | "
               "largest difference | SNR of the difference |")
    out.append("|---|---|---|---|---|---|---|")
    try:
        src44 = os.path.join(media, "music-600s-44k.wav")
        if not os.path.exists(src44):
            sh(["sox", ten, "-r", "44100", src44])
        cases = [("48 kHz stereo 224, model 1", dict(audio_frequency=48000, audio_mode=0,
                                                     psych_model=1, audio_bitrate=11), ten),
                 ("48 kHz stereo 224, model 2", dict(audio_frequency=48000, audio_mode=0,
                                                     psych_model=2, audio_bitrate=11), ten),
                 ("44.1 kHz stereo 192 (padding)", dict(audio_frequency=44100, audio_mode=0,
                                                        psych_model=1, audio_bitrate=10), src44),
                 ("44.1 kHz stereo 192, resampled", dict(audio_frequency=44100, audio_mode=0,
                                                         psych_model=1, audio_bitrate=10), ten),
                 ("32 kHz mono 96, folded and resampled", dict(audio_frequency=32000,
                                                               audio_mode=3, psych_model=2,
                                                               audio_bitrate=6), ten),
                 ("Layer I 44.1 kHz stereo 384", dict(audio_frequency=44100, audio_mode=0,
                                                      psych_model=1, audio_bitrate=12,
                                                      audio_layer=1), src44)]
        for label, kv, src in cases:
            cfg = os.path.join(work, "j.cfg")
            kv.setdefault("audio_layer", 2)
            write_cfg(mpa, cfg, audio_type=0, **kv)
            one, many = os.path.join(work, "one.mp2"), os.path.join(work, "many.mp2")
            r = sh([mpa, "encode", "--quiet", "--jobs", "1", "--settings", cfg, src, one])
            if r.returncode:
                reason = r.stderr.decode().strip().splitlines()[-1].replace("|", "/")
                out.append("| %s | | n/a (%s) | | | | |" % (label, reason))
                continue
            timed([mpa, "encode", "--quiet", "--jobs", str(n), "--settings", cfg, src, many])
            fa = split_frames(open(one, "rb").read())
            fb = split_frames(open(many, "rb").read())
            same = sum(1 for x, y in zip(fa, fb) if x == y)
            ch = 1 if kv["audio_mode"] == 3 else 2
            da = decode(one, kv["audio_frequency"], ch)
            db = decode(many, kv["audio_frequency"], ch)
            m = min(len(da), len(db))
            diff = da[:m] - db[:m]
            differing = int(np.count_nonzero(np.abs(diff) > 0))
            noise = np.sum(np.square(diff, dtype=np.float64))
            power = np.sum(np.square(da, dtype=np.float64))
            snr = "identical" if noise == 0 else "%.1f dB" % (10 * np.log10(power / noise))
            largest = float(np.max(np.abs(diff))) if m else 0.0
            out.append("| %s | %s | %d / %d | %d | %d of %d | %s | %s |" % (
                label, "44.1 kHz" if src == src44 else "48 kHz stereo", len(fa), len(fb), same,
                differing, diff.size, "%.2g (%.1f dBFS)" % (largest, 20 * np.log10(largest))
                if largest > 0 else "0", snr))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    out.append("")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--media", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--jobs", default="")
    ap.add_argument("--short", action="store_true")
    ap.add_argument("--readme")
    ap.add_argument("--core", type=int, help="the core of the one-core runs (default 2)")
    ap.add_argument("--core-rounds", type=int, default=15)
    ap.add_argument("--parts", default="speed,core,memory,quality,join",
                    help="the parts to run, of speed,core,memory,quality,join")
    a = ap.parse_args()
    for cmd in ["sox", "soxi", "ffmpeg", "twolame", "madplay", "/usr/bin/time"]:
        need(cmd)
    cores = os.cpu_count() or 1
    a.jobs = [int(x) for x in a.jobs.split(",") if x] or sorted({min(4, cores), min(8, cores)})
    a.seconds = 20 if a.short else 600
    a.quality_seconds = 5 if a.short else 20
    if a.core is None:
        a.core = 2 if cores > 2 else 0
    if a.short:
        a.rounds = 2
        a.core_rounds = 2
    parts = set(a.parts.split(","))
    mpa = os.path.join(a.build, "bin", "mpa-config")
    media = os.path.join(a.media, "encode")
    os.makedirs(media, exist_ok=True)
    psy = 1
    cfg = os.path.join(media, "bench.cfg")
    write_cfg(mpa, cfg, audio_type=0, audio_frequency=RATE, audio_mode=0, audio_layer=2,
              psych_model=psy, audio_bitrate=11)
    log("bench: encode inputs")
    long_in = make_inputs(media, a.seconds)["music"]
    signals = make_inputs(media, a.quality_seconds)
    out = ["## Encode\n",
           "Measured %s on %s (%d cores), %s mode, by `bench/run.sh%s`.\n" % (
               time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), os.uname().nodename, cores,
               "short" if a.short else "full", " --short" if a.short else "")]
    goals = []
    if "speed" in parts:
        bench_speed(a, mpa, cfg, psy, long_in, out, goals)
    if "core" in parts:
        cfg1 = os.path.join(media, "bench-l1.cfg")
        write_cfg(mpa, cfg1, audio_type=0, audio_frequency=RATE, audio_mode=0, audio_layer=1,
                  psych_model=psy, audio_bitrate=12)
        bench_one_core(a, mpa, cfg, psy, long_in, out, goals)
    if "memory" in parts:
        mem_inputs = [("%d s" % a.seconds, long_in)]
        if not a.short:
            mem_inputs.append(("60 min", make_long(media, long_in, 60)))
        log("bench: encode memory")
        bench_memory(a, mpa, cfg, mem_inputs, out, goals)
    if "quality" in parts:
        log("bench: encode quality")
        bench_quality(a, mpa, cfg, psy, signals, out)
        bench_layers(a, mpa, signals, out)
        bench_quality_table(mpa, os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                            media, a.short, out)
    if "join" in parts:
        log("bench: parallel join")
        bench_join(a, mpa, media, long_in, out)
    out.append("### Goals\n")
    out.append("| goal | result | |")
    out.append("|---|---|---|")
    for g, ok, val in goals:
        out.append("| %s | %s | %s |" % (g, "met" if ok else "**not met**", val))
    out.append("")
    text = "\n".join(out)
    with open(a.out, "w") as f:
        f.write(text + "\n")
    print(text)
    if a.readme:
        begin, end = "<!-- encode results: begin -->", "<!-- encode results: end -->"
        doc = open(a.readme).read()
        if begin in doc and end in doc:
            doc = doc[:doc.index(begin) + len(begin)] + "\n" + text + "\n" + doc[doc.index(end):]
            with open(a.readme, "w") as f:
                f.write(doc)


if __name__ == "__main__":
    main()
