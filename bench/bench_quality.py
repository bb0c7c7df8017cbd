# SPDX-License-Identifier: MIT
"""The encode quality table: our encoder against the twolame command, ffmpeg's mp2 encoder,
ffmpeg's libtwolame encoder and a Layer I reference written here, on generated signals and on
three 60 s excerpts of orchestral music (Debian package wesnoth-1.16-music).

Called by bench_encode.py (bench/README.md describes the measures). Each output is decoded by
ffmpeg (madplay and mpg123 decode the Layer I sine as well) and aligned to the input by
cross-correlation.

The Layer I reference follows ISO/IEC 11172-3 plainly: the analysis filterbank on the window of
Table 3-C.1 (read from our table file, companions/enc_mpa/dsp/analysis_window.cpp), one scale
factor per subband and frame, and a bit allocation without a psychoacoustic model that gives
the next step to the field with the most quantisation noise (max-SNR), written as a plain
stereo or mono Layer I stream.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

RATE = 48000
MUSIC_PACKAGE = "wesnoth-1.16-music"
MUSIC_DIR = "/usr/share/games/wesnoth/1.16/data/core/music"
# Three excerpts: (file, start second), 60 s each.
MUSIC = [("battle-epic.ogg", 10), ("legends_of_the_north.ogg", 20), ("heroes_rite.ogg", 10)]
L1_KBPS = [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448]
L2_KBPS = [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384]


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def sh(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def run(args):
    r = sh(args)
    if r.returncode:
        raise RuntimeError("%s: %s" % (" ".join(args), r.stderr.decode().strip()[-300:]))
    return r


# --- signals ----------------------------------------------------------------------------------

def write_wav(path, x):
    """x: float array (n, channels) in +-1, written as 16-bit WAV by sox."""
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")
    raw = path + ".raw"
    pcm.tofile(raw)
    run(["sox", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16", "-c",
         str(x.shape[1]), raw, path])
    os.unlink(raw)


def generated(media, seconds):
    """name -> (path, channels) of the generated signals."""
    os.makedirs(media, exist_ok=True)
    n = RATE * seconds
    t = np.arange(n) / RATE
    rng = np.random.default_rng(1)

    def pink(count):
        spec = np.fft.rfft(rng.standard_normal(count))
        f = np.arange(len(spec))
        spec[1:] /= np.sqrt(f[1:])
        spec[0] = 0
        y = np.fft.irfft(spec, count)
        return y / np.max(np.abs(y))

    def band(count, lo, hi):
        spec = np.fft.rfft(rng.standard_normal(count))
        f = np.fft.rfftfreq(count, 1 / RATE)
        spec[(f < lo) | (f > hi)] = 0
        y = np.fft.irfft(spec, count)
        return y / np.max(np.abs(y))

    f0, f1 = 20.0, 20000.0
    sweep = 0.5 * np.sin(2 * np.pi * f0 * seconds * (np.power(f1 / f0, t / seconds) - 1)
                         / np.log(f1 / f0))
    mix = (0.3 * np.sin(2 * np.pi * 110 * t) * (0.7 + 0.3 * np.sin(2 * np.pi * 2 * t))
           + 0.15 * np.sign(np.sin(2 * np.pi * 440 * t)) * 0.5
           + 0.05 * band(n, 5000, 16000) * (0.5 + 0.5 * np.sin(2 * np.pi * 8 * t)))
    image_low = 0.3 * np.sin(2 * np.pi * 220 * t) + 0.1 * pink(n)
    image_high = 0.08 * band(n, 12500, 16000)
    specs = {
        "sine 1 kHz": np.stack([0.5 * np.sin(2 * np.pi * 1000 * t)] * 2, axis=1),
        "sweep": np.stack([sweep, sweep], axis=1),
        "pink noise": np.stack([0.5 * pink(n), 0.5 * pink(n)], axis=1),
        "mix": np.stack([mix, np.roll(mix, 240)], axis=1),
        # A common low part and, above 12.5 kHz, content in opposite phase.
        "opposite highs": np.stack([image_low + image_high, image_low - image_high], axis=1),
    }
    out = {}
    for name, x in specs.items():
        path = os.path.join(media, "q-%s-%ds.wav" % (name.replace(" ", "_"), seconds))
        if not os.path.exists(path):
            write_wav(path, x)
        out[name] = path
    return out


def edge_tones(media, seconds):
    """Mono tones near band edges (48 kHz: 750 Hz bands): name -> (path, tone, alias)."""
    t = np.arange(RATE * seconds) / RATE
    out = {}
    for tone, edge in [(1560, 1500), (5850, 6000), (11290, 11250), (15050, 15000)]:
        path = os.path.join(media, "q-edge-%d-%ds.wav" % (tone, seconds))
        if not os.path.exists(path):
            write_wav(path, (0.5 * np.sin(2 * np.pi * tone * t))[:, None])
        out["%d Hz" % tone] = (path, tone, 2 * edge - tone)
    return out


def music(media, seconds):
    """The music excerpts, decoded to 48 kHz stereo WAV: name -> path; empty with a note."""
    if not os.path.isdir(MUSIC_DIR):
        return {}, "%s is not installed: the music rows are skipped" % MUSIC_PACKAGE
    out = {}
    for f, start in MUSIC:
        src = os.path.join(MUSIC_DIR, f)
        if not os.path.exists(src):
            continue
        path = os.path.join(media, "q-%s-%ds.wav" % (f[:-4], seconds))
        if not os.path.exists(path):
            run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-ss", str(start), "-t", str(seconds),
                 "-i", src, "-ar", str(RATE), "-ac", "2", "-c:a", "pcm_s16le", path])
        out[f[:-4]] = path
    return out, None


# --- decoding and measures ---------------------------------------------------------------------

def decode(path, channels=2, decoder="ffmpeg"):
    if decoder == "ffmpeg":
        r = run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "f32le", "-ac",
                 str(channels), "-ar", str(RATE), "-"])
        return np.frombuffer(r.stdout, dtype=np.float32).reshape(-1, channels).astype(np.float64)
    if decoder == "madplay":
        r = run(["madplay", "-q", "-b", "24", "-R", str(RATE), "-o", "raw:-", path])
        x = np.frombuffer(r.stdout, dtype=np.uint8).reshape(-1, 3)
        v = (x[:, 0].astype(np.int32) << 8 | x[:, 1].astype(np.int32) << 16
             | x[:, 2].astype(np.int32) << 24) >> 8
        return (v / 8388608.0).reshape(-1, channels)
    r = run(["mpg123", "-q", "-e", "f32", "-s", path])
    return np.frombuffer(r.stdout, dtype=np.float32).reshape(-1, channels).astype(np.float64)


def read(path, channels=2):
    return decode(path, channels)


def channels_of(wav):
    return int(run(["soxi", "-c", wav]).stdout.decode().strip())


def align(ref, test, max_lag=4000):
    """test shifted by its delay against ref, both cut to the common length. The delay may be
    negative: ffmpeg's demuxer passes over a first frame whose mode differs from the second's."""
    n = min(len(ref), RATE * 4)
    a = ref[:n].mean(axis=1)
    b = np.concatenate([np.zeros(max_lag), test[:n + max_lag].mean(axis=1)])
    size = 1 << (len(b) + n).bit_length()
    corr = np.fft.irfft(np.fft.rfft(b, size) * np.conj(np.fft.rfft(a, size)), size)
    lag = int(np.argmax(corr[:2 * max_lag + 1])) - max_lag
    if lag >= 0:
        test = test[lag:]
    else:
        ref = ref[-lag:]
    m = min(len(ref), len(test))
    # Leave out the first and last frame: the encoders start and end differently.
    return ref[1152:m - 1152], test[1152:m - 1152]


def snr(ref, test):
    noise = np.sum((ref - test) ** 2)
    return 10 * np.log10(np.sum(ref ** 2) / noise) if noise > 0 else float("inf")


def segmental_snr(ref, test, seg=1152):
    """Mean of the per-segment SNR, each clipped to -10..80 dB; silent segments left out."""
    n = len(ref) // seg
    a = ref[:n * seg].reshape(n, -1)
    e = (ref - test)[:n * seg].reshape(n, -1)
    sig = np.sum(a ** 2, axis=1)
    keep = sig > seg * a.shape[1] // seg * 1e-7
    s = 10 * np.log10(sig[keep] / np.maximum(np.sum(e ** 2, axis=1)[keep], 1e-20))
    return float(np.mean(np.clip(s, -10, 80))) if len(s) else float("nan")


def _bark(f):
    return 13 * np.arctan(0.00076 * f) + 3.5 * np.arctan((f / 7500.0) ** 2)


def _quiet_db(f):
    k = np.maximum(f, 20.0) / 1000.0
    return 3.64 * k ** -0.8 - 6.5 * np.exp(-0.6 * (k - 3.3) ** 2) + 0.001 * k ** 4


def nmr(ref, test, size=1024):
    """Noise-to-mask ratio of the simple masking model in bench/README.md: (mean NMR in dB,
    share of frames with audible noise). Per channel and frame of 1024 samples."""
    f = np.fft.rfftfreq(size, 1 / RATE)
    z = _bark(f)
    band = np.minimum(z.astype(int), 24)
    bands = 25
    centre = np.array([np.mean(z[band == b]) if np.any(band == b) else b + 0.5
                       for b in range(bands)])
    dz = centre[:, None] - centre[None, :]  # masked band minus masker band
    t = dz + 0.474
    spread = 10 ** ((15.81 + 7.5 * t - 17.5 * np.sqrt(1 + t * t)) / 10)
    # Threshold in quiet per band: full scale (a sine of amplitude 1) is 96 dB.
    quiet = np.array([np.sum(10 ** ((_quiet_db(f[band == b]) - 96) / 10)) for b in range(bands)])
    win = np.hanning(size)
    gain = np.sum(win ** 2) * size / 4  # a full-scale sine's line power
    ratios, bad = [], 0
    for ch in range(ref.shape[1]):
        n = len(ref) // size
        a = ref[:n * size, ch].reshape(n, size) * win
        e = (ref[:n * size, ch] - test[:n * size, ch]).reshape(n, size) * win
        ps = np.abs(np.fft.rfft(a, axis=1)) ** 2 / gain
        pn = np.abs(np.fft.rfft(e, axis=1)) ** 2 / gain
        es = np.stack([np.sum(ps[:, band == b], axis=1) for b in range(bands)], axis=1)
        en = np.stack([np.sum(pn[:, band == b], axis=1) for b in range(bands)], axis=1)
        # The mask: the spread energy 10 dB down, never below the threshold in quiet.
        mask = np.maximum(es @ spread.T * 0.1, quiet)
        loud = np.sum(es, axis=1) > 1e-7  # leave out silence
        r = en[loud] / mask[loud]
        ratios.append(np.mean(r, axis=1))
        bad += int(np.sum(np.max(r, axis=1) > 1.0))
    allr = np.concatenate(ratios)
    if not len(allr):
        return float("nan"), float("nan")
    return float(10 * np.log10(np.mean(allr))), 100.0 * bad / len(allr)


def _highs(x, lo):
    spec = np.fft.rfft(x, axis=0)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    spec[f < lo] = 0
    return np.fft.irfft(spec, len(x), axis=0)


def side_energy_db(ref, test, lo=12000.0):
    """Energy of L - R above lo in the decoded stream against the input's, dB."""
    s_ref = _highs(ref[:, 0] - ref[:, 1], lo)
    s_dec = _highs(test[:, 0] - test[:, 1], lo)
    if np.sum(s_ref ** 2) < 1e-9 * np.sum(ref ** 2):
        return float("nan")  # the input has none (identical channels)
    return 10 * np.log10(np.sum(s_dec ** 2) / np.sum(s_ref ** 2))


def high_correlation(test, lo=12500.0):
    h = _highs(test, lo)
    return float(np.sum(h[:, 0] * h[:, 1]) / np.sqrt(np.sum(h[:, 0] ** 2) * np.sum(h[:, 1] ** 2)))


def alias_db(path, tone, alias):
    x = decode(path, 1)[RATE:2 * RATE, 0]
    i = np.arange(len(x))

    def amp(fr):
        return abs(np.sum(x * np.exp(-2j * np.pi * fr * i / RATE))) * 2 / len(x)

    return 20 * np.log10(amp(tone) / max(amp(alias), 1e-12))


# --- the Layer I reference encoder --------------------------------------------------------------

def _window(root):
    text = open(os.path.join(root, "companions/enc_mpa/dsp/analysis_window.cpp")).read()
    body = text[text.index("{", text.index("kAnalysisWindowUnits")):]
    c = np.array([int(v) for v in re.findall(r"-?\d+", body[:body.index("}")])]) / 2.0 ** 21
    assert len(c) == 512
    return c


def _subbands(x, c):
    """Subband samples (blocks, 32) of one channel (a multiple of 32 samples)."""
    k = np.arange(32)[:, None]
    i = np.arange(64)[None, :]
    m = np.cos((2 * k + 1) * (i - 16) * np.pi / 64)
    p = np.concatenate([np.zeros(512 - 32), x])
    blocks = len(x) // 32
    out = np.empty((blocks, 32))
    step = 4096
    for b0 in range(0, blocks, step):
        b = np.arange(b0, min(blocks, b0 + step))
        # X[i] = the sample 511 - i places into the block's window: the newest at X[0].
        idx = (b[:, None] * 32 + 511) - np.arange(512)[None, :]
        z = p[idx] * c[None, :]
        y = z.reshape(len(b), 8, 64).sum(axis=1)
        out[b] = y @ m.T
    return out


SNR_L1 = np.array([0.00, 7.00, 16.00, 25.28, 31.59, 37.75, 43.84, 49.89, 55.93, 61.96, 67.98,
                   74.01, 80.03, 86.05, 92.01])
SCF = 2.0 ** (1 - np.arange(63) / 3.0)


def reference_layer1(root, wav, out, kbps):
    """Encodes wav (48 kHz, stereo or mono) as plain Layer I at kbps with max-SNR allocation."""
    x = read(wav, channels_of(wav))
    chans = x.shape[1]
    frames = -(-len(x) // 384)
    x = np.concatenate([x, np.zeros((frames * 384 - len(x), chans))])
    c = _window(root)
    sb = np.stack([_subbands(x[:, ch], c) for ch in range(chans)], axis=2)  # blocks, 32, ch
    frame_bytes = 12 * kbps * 1000 // RATE * 4
    index = L1_KBPS.index(kbps)
    header = (0xFFF << 20) | (1 << 19) | (3 << 17) | (1 << 16) | (index << 12) | (1 << 10) | (
        (0 if chans == 2 else 3) << 6)
    stream = bytearray()
    for fr in range(frames):
        s = sb[fr * 12:(fr + 1) * 12]  # 12, 32, ch
        peak = np.max(np.abs(s), axis=0)  # 32, ch
        scf = np.array([[max(int(np.sum(SCF >= p)) - 1, 0) for p in row] for row in peak])
        alloc = np.zeros((32, chans), dtype=int)
        energy = SCF[scf] ** 2
        left = frame_bytes * 8 - 32 - 4 * 32 * chans
        noise = energy.copy()
        while True:
            cost = np.where(alloc == 0, 6 + 24, 12)
            ok = (cost <= left) & (alloc < 14)
            if not ok.any():
                break
            pick = np.unravel_index(np.argmax(np.where(ok, noise, -1.0)), noise.shape)
            left -= cost[pick]
            alloc[pick] += 1
            noise[pick] = energy[pick] * 10 ** (-SNR_L1[alloc[pick]] / 10)
        vals, widths = [header], [32]
        for b in range(32):
            for ch in range(chans):
                vals.append(alloc[b, ch])
                widths.append(4)
        for b in range(32):
            for ch in range(chans):
                if alloc[b, ch]:
                    vals.append(scf[b, ch])
                    widths.append(6)
        levels = (2 << alloc) - 1
        q = (s / SCF[scf][None] * levels[None] + (levels[None] - 1)) * 0.5
        code = np.clip(np.floor(q + 0.5), 0, levels[None] - 1).astype(np.int64)
        for blk in range(12):
            for b in range(32):
                for ch in range(chans):
                    if alloc[b, ch]:
                        vals.append(int(code[blk, b, ch]))
                        widths.append(int(alloc[b, ch]) + 1)
        v = np.array(vals, dtype=np.int64)
        w = np.array(widths)
        bits = ((v[:, None] >> (31 - np.arange(32))[None, :]) & 1)[
            np.arange(32)[None, :] >= (32 - w)[:, None]]
        frame = np.zeros(frame_bytes * 8, dtype=np.uint8)
        frame[:len(bits)] = bits
        stream += np.packbits(frame).tobytes()
    with open(out, "wb") as f:
        f.write(stream)


# --- encoders ----------------------------------------------------------------------------------

class Encoders:
    def __init__(self, mpa, root, work):
        self.mpa, self.root, self.work = mpa, root, work
        self.count = 0

    def path(self, ext):
        self.count += 1
        return os.path.join(self.work, "o%d.%s" % (self.count, ext))

    def ours(self, wav, layer, kbps, mode):
        index = (L1_KBPS if layer == 1 else L2_KBPS).index(kbps)
        cfg = os.path.join(self.work, "q.cfg")
        run([self.mpa, "set", cfg, "audio_type=0", "audio_frequency=%d" % RATE,
             "audio_mode=%d" % mode, "audio_layer=%d" % layer, "psych_model=1",
             "audio_bitrate=%d" % index])
        out = self.path("mp%d" % layer)
        run([self.mpa, "encode", "--quiet", "--jobs", "1", "--settings", cfg, wav, out])
        return out

    def twolame(self, wav, kbps, mode):
        out = self.path("mp2")
        run(["twolame", "--quiet", "-b", str(kbps), "-m", "sjdm"[mode], "-P", "1", wav, out])
        return out

    def ffmpeg_mp2(self, wav, kbps, mode):
        out = self.path("mp2")
        run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-c:a", "mp2", "-b:a",
             "%dk" % kbps, "-f", "mp2", out])
        return out

    def ffmpeg_twolame(self, wav, kbps, mode):
        out = self.path("mp2")
        run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-c:a", "libtwolame", "-b:a",
             "%dk" % kbps, "-mode", ["stereo", "joint_stereo"][mode], "-psymodel", "1", "-f",
             "mp2", out])
        return out

    def reference(self, wav, kbps):
        out = self.path("mp1")
        reference_layer1(self.root, wav, out, kbps)
        return out


def measure(ref, stream, channels=2):
    a, b = align(ref, decode(stream, channels))
    n, bad = nmr(a, b)
    return {"snr": snr(a, b), "seg": segmental_snr(a, b), "nmr": n, "bad": bad,
            "side": side_energy_db(a, b) if channels == 2 else float("nan"),
            "corr": high_correlation(b) if channels == 2 else float("nan")}


def fmt(v, spec="%.1f"):
    return "n/a" if v != v else spec % v


def quality_table(mpa, root, media, short, out):
    """Appends the quality section to out (a list of Markdown lines)."""
    seconds = 5 if short else 20
    music_seconds = 10 if short else 60
    work = tempfile.mkdtemp(prefix="bench-quality-")
    enc = Encoders(mpa, root, work)
    try:
        sig = generated(media, seconds)
        tones = edge_tones(media, 3)
        excerpts, note = music(media, music_seconds)
        if short:
            excerpts = dict(list(excerpts.items())[:1])
        refs = {k: read(p) for k, p in sig.items()}
        mrefs = {k: read(p) for k, p in excerpts.items()}
        out.append("### Quality\n")
        out.append("Generated signals of %d s, 48 kHz, and %s; every stream decoded by ffmpeg and "
                   "aligned to its input by cross-correlation. SNR and segmental SNR in dB; NMR "
                   "(noise-to-mask ratio of the simple masking model in this file's README "
                   "section, dB, lower is better) and the share of frames with audible noise "
                   "(NMR above 0 dB in a band); the stereo image as the energy of L - R above "
                   "12 kHz against the input's (dB) and the correlation of the channels above "
                   "12.5 kHz (the input's opposite-phase highs: -1.00). Reference: the Layer I "
                   "encoder of bench_quality.py (the standard's window, max-SNR allocation, no "
                   "psychoacoustic model).\n" % (
                       seconds, ("%d music excerpts of %d s (%s)" % (
                           len(excerpts), music_seconds, MUSIC_PACKAGE)) if excerpts
                       else "no music (%s)" % note))

        log("bench: quality, Layer I")
        out.append("#### Layer I, sine, sweep and band-edge tones\n")
        out.append("| signal | ours | reference |")
        out.append("|---|---|---|")
        for kbps in [192, 256, 384]:
            cells = []
            for f in (lambda: enc.ours(sig["sine 1 kHz"], 1, kbps, 0),
                      lambda: enc.reference(sig["sine 1 kHz"], kbps)):
                a, b = align(refs["sine 1 kHz"], decode(f()))
                cells.append("%.1f" % snr(a, b))
            out.append("| 1 kHz sine, %d kbit/s stereo: SNR | %s |" % (kbps, " | ".join(cells)))
        cells = []
        for f in (lambda: enc.ours(sig["sweep"], 1, 384, 0),
                  lambda: enc.reference(sig["sweep"], 384)):
            a, b = align(refs["sweep"], decode(f()))
            cells.append("%.1f (segmental %.1f)" % (snr(a, b), segmental_snr(a, b)))
        out.append("| sweep, 384 kbit/s stereo: SNR | %s |" % " | ".join(cells))
        lo, hi = [], []
        for name, (path, tone, alias) in tones.items():
            lo.append(alias_db(enc.ours(path, 1, 448, 3), tone, alias))
            hi.append(alias_db(enc.reference(path, 448), tone, alias))
        out.append("| tones near band edges (%s), 448 kbit/s mono: alias residue dB down | "
                   "%.1f–%.1f | %.1f–%.1f |" % (", ".join(tones), min(lo), max(lo), min(hi),
                                                 max(hi)))
        s1 = enc.ours(sig["sine 1 kHz"], 1, 384, 0)
        dec = []
        for d in ["ffmpeg", "madplay", "mpg123"]:
            if shutil.which(d):
                a, b = align(refs["sine 1 kHz"], decode(s1, 2, d))
                dec.append("%s %.1f" % (d, snr(a, b)))
        out.append("| 1 kHz sine, 384 kbit/s, ours, by decoder: SNR | %s | |" % ", ".join(dec))
        out.append("")

        if mrefs:
            out.append("#### Layer I on music: ours (psychoacoustic model 1) against the "
                       "max-SNR reference\n")
            out.append("| excerpt | kbit/s | ours NMR / bad frames | reference NMR / bad frames "
                       "| ours joint NMR / bad frames |")
            out.append("|---|---|---|---|---|")
            for name, path in excerpts.items():
                for kbps in [192, 256, 384]:
                    m1 = measure(mrefs[name], enc.ours(path, 1, kbps, 0))
                    m2 = measure(mrefs[name], enc.reference(path, kbps))
                    m3 = measure(mrefs[name], enc.ours(path, 1, kbps, 1))
                    out.append("| %s | %d | %.1f / %.0f %% | %.1f / %.0f %% | %.1f / %.0f %% |" % (
                        name, kbps, m1["nmr"], m1["bad"], m2["nmr"], m2["bad"], m3["nmr"],
                        m3["bad"]))
            out.append("")

        log("bench: quality, Layer II")
        out.append("#### Layer II against twolame, ffmpeg mp2 and ffmpeg libtwolame\n")
        out.append("ffmpeg's mp2 encoder has no joint stereo: its rows are plain stereo.\n")
        out.append("| signal | kbit/s | mode | encoder | SNR | segmental SNR | NMR | bad frames "
                   "| L - R above 12 kHz | correlation above 12.5 kHz |")
        out.append("|---|---|---|---|---|---|---|---|---|---|")
        rows = [(k, refs[k], sig[k]) for k in ["sweep", "pink noise", "mix", "opposite highs"]]
        rows += [(k, mrefs[k], excerpts[k]) for k in excerpts]
        for name, ref, path in rows:
            for kbps in [192, 256]:
                for mode in [1, 0]:
                    for label, f in [
                            ("ours", lambda: enc.ours(path, 2, kbps, mode)),
                            ("twolame", lambda: enc.twolame(path, kbps, mode)),
                            ("ffmpeg mp2", lambda: enc.ffmpeg_mp2(path, kbps, mode)),
                            ("ffmpeg libtwolame", lambda: enc.ffmpeg_twolame(path, kbps, mode))]:
                        if label == "ffmpeg mp2" and mode == 1:
                            continue
                        m = measure(ref, f())
                        out.append("| %s | %d | %s | %s | %.1f | %.1f | %.1f | %.0f %% | %s | %s |"
                                   % (name, kbps, ["stereo", "joint"][mode], label, m["snr"],
                                      m["seg"], m["nmr"], m["bad"], fmt(m["side"], "%+.1f"),
                                      fmt(m["corr"], "%+.2f")))
        out.append("")
    finally:
        shutil.rmtree(work, ignore_errors=True)
