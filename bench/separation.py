#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How well an upmix keeps the parts of a stereo scene apart, against ffmpeg's surround filter.

Renders scenes with known parts (speech from espeak-ng, a room, noise sources, ambience, hits)
through orvane-upmix and through `ffmpeg -af surround`, splits every output channel into the
scene's parts by least squares (one complex gain per part, STFT bin and block of about 1 s),
and prints the figures per speaker group: fronts L, R, C; surrounds every other speaker but
the LFE.

    bench/separation.py [--tool build/tools/orvane-upmix] [--seconds 8] [--seed 1] [--set ID=VALUE ...]

--set is passed to orvane-upmix on every render of ours, after the preset: the table then shows
what a control does to the presets.

Needs python3 with numpy and scipy, espeak-ng and ffmpeg (Debian packages). Everything it
writes stays in a temporary folder.
"""

import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile

import warnings

import numpy as np
from scipy import signal
from scipy.io import wavfile

import upmixers

# The STFT is unbounded at its two ends, where nothing is measured.
warnings.filterwarnings("ignore", message="NOLA condition failed")

RATE = 48000
FRAME = 4096
HOP = FRAME // 2
BLOCK_FRAMES = 23  # about 1 s of frames
FLOOR = 1e-30

SPEECH_TEXT = (
    "The quick brown fox jumps over the lazy dog. A voice in the middle of the stage should stay there, "
    "while the room around it spreads out to the sides and behind the listener. Every part of the mix "
    "keeps its place, and nothing is lost on the way back to stereo. Seven silver swans swam south in "
    "the summer, and the old clock struck twelve."
)

# What the tables compare: (column title, renderer, layout, preset or ffmpeg layout).
SYSTEMS = [
    ("Matrix 5.1", "ours", "5.1", "5.1 Speakers"),
    ("Spectral 5.1", "ours", "5.1", "Spectral 5.1"),
    ("ffmpeg 5.1", "ffmpeg", "5.1", "5.1"),
    ("Spectral 7.1", "ours", "7.1", "Spectral 7.1"),
    ("ffmpeg 7.1", "ffmpeg", "7.1", "7.1"),
    ("Spectral 7.1.4", "ours", "7.1.4", "Spectral 7.1.4"),
]


def pink(n, rng):
    """Pink noise over the audio band, 30 Hz to 20 kHz: below it a few seconds of 1/f noise
    would put most of its energy where no speaker plays."""
    spectrum = np.fft.rfft(rng.standard_normal(n))
    f = np.fft.rfftfreq(n, 1.0 / RATE)
    band = (f >= 30) & (f <= 20000)
    spectrum[band] /= np.sqrt(f[band])
    spectrum[~band] = 0
    x = np.fft.irfft(spectrum, n)
    return x / np.sqrt(np.mean(x * x))


def unit(x):
    return x / math.sqrt(np.mean(x * x) + FLOOR)


def speech(n, folder):
    """espeak-ng's voice at 48 kHz, repeated to length, its pauses kept."""
    path = os.path.join(folder, "speech.wav")
    subprocess.run(["espeak-ng", "-s", "150", "-w", path, SPEECH_TEXT], check=True, capture_output=True)
    rate, x = wavfile.read(path)
    x = x.astype(np.float64)
    g = math.gcd(RATE, rate)
    x = signal.resample_poly(x, RATE // g, rate // g)
    x = np.tile(x, n // x.size + 1)[:n]
    return unit(x)


def room(source, rng, seconds=0.6):
    """The source's late reverberation in a room: decaying noise, independent in L and R, 20 ms on."""
    length = int(seconds * RATE)
    t = np.arange(length) / RATE
    envelope = np.exp(-6.9 * t / seconds) * (t > 0.02)
    tails = []
    for _ in range(2):
        ir = rng.standard_normal(length) * envelope
        tails.append(unit(signal.fftconvolve(source, ir)[: source.size]))
    return tails


def hits(n, rng):
    """Drum-like hits every 0.5 s: a noise burst with a fast decay."""
    x = np.zeros(n)
    onsets = list(range(RATE // 4, n - RATE // 4, RATE // 2))
    length = int(0.15 * RATE)
    t = np.arange(length) / RATE
    for at in onsets:
        x[at : at + length] += rng.standard_normal(length) * np.exp(-t / 0.03)
    return unit(x), onsets


def scenes(n, folder, rng):
    """Each scene: its stereo input and its parts, each part a mono signal or its own stereo pair."""
    voice = speech(n, folder)
    ambience = [pink(n, rng), pink(n, rng)]
    tails = room(voice, rng)
    noise = unit(rng.standard_normal(n))
    drums, onsets = hits(n, rng)
    half = math.pi / 8  # halfway between left (0) and centre (pi / 4)
    r2 = math.sqrt(0.5)

    def amb(scale=1.0):
        return {"ambL": (scale * ambience[0], 0 * ambience[0]), "ambR": (0 * ambience[1], scale * ambience[1])}

    s = {
        "speech": {"speech": (r2 * voice, r2 * voice)},
        "hardLeft": {"source": (noise, 0 * noise)},
        "halfLeft": {"source": (math.cos(half) * noise, math.sin(half) * noise)},
        "ambience": amb(),
        # Equal power in each channel, so the input's speech-to-ambience ratio is 0 dB.
        "speechOverAmbience": {"speech": (r2 * voice, r2 * voice), **amb(r2)},
        "speechInRoom": {"speech": (r2 * voice, r2 * voice),
                         "ambL": (r2 * tails[0], 0 * voice), "ambR": (0 * voice, r2 * tails[1])},
        "hitsOverAmbience": {"hits": (r2 * drums, r2 * drums), **amb(r2)},
    }
    return s, onsets


def stereo(parts):
    left = sum(p[0] for p in parts.values())
    right = sum(p[1] for p in parts.values())
    return np.stack([left, right], axis=1)


def render(system, inp, folder, tool, delay=0):
    """The system's output for `inp`, moved back by its delay so that the fit sees what belongs together.
    `tool` is orvane-upmix's path, then the options every render of ours takes."""
    title, kind, layout, preset = system
    src = os.path.join(folder, "in.wav")
    out = os.path.join(folder, "out.wav")
    wavfile.write(src, RATE, inp.astype(np.float32))
    upmixers.render(kind, tool[0], src, out, layout, preset, tool[1:])
    _, y = wavfile.read(out)
    y = y.astype(np.float64)
    n = inp.shape[0]
    if delay > 0:
        y = np.concatenate([y[delay:], np.zeros((delay, y.shape[1]))])
    return np.pad(y, ((0, max(0, n - y.shape[0])), (0, 0)))[:n]


def delay_of(system, folder, tool):
    """The delay of a hard-left click through the system, in samples."""
    n = RATE
    x = np.zeros((n, 2))
    x[10000, 0] = 0.5
    y = render(system, x, folder, tool)
    return int(np.argmax(np.abs(y[:, 0]))) - 10000


def groups(channels):
    """Channel indices in WAV order: FL FR FC LFE, then surrounds and heights, left before right."""
    surrounds = list(range(4, channels))
    return {
        "fronts": [0, 1, 2],
        "surrounds": surrounds,
        "left": [0] + surrounds[0::2],
        "right": [1] + surrounds[1::2],
        "centre": [2],
        "all": [0, 1, 2] + surrounds,
    }


def stft(x):
    return signal.stft(x, RATE, window="hann", nperseg=FRAME, noverlap=FRAME - HOP, boundary=None, padded=False)[2]


def istft(z, n):
    x = signal.istft(z, RATE, window="hann", nperseg=FRAME, noverlap=FRAME - HOP, boundary=False)[1]
    return np.pad(x, (0, max(0, n - x.size)))[:n]


def decompose(y, parts):
    """Per output channel: each part's contribution and the residual, as STFTs, fitted by
    least squares per bin and block."""
    names = list(parts)
    sources = {name: np.array([stft(p[0]), stft(p[1])]) for name, p in parts.items()}
    # A stereo part whose channels are one signal panned is one source; others are two.
    basis = []
    for name in names:
        a, b = parts[name]
        if np.allclose(a, 0) or np.allclose(b, 0) or np.allclose(a * np.max(np.abs(b)), b * np.max(np.abs(a))):
            mono = sources[name][0] if not np.allclose(a, 0) else sources[name][1]
            basis.append((name, mono))
        else:
            basis.append((name, sources[name][0]))
            basis.append((name, sources[name][1]))
    S = np.array([b for _, b in basis])  # (P, bins, frames)
    P, bins, frames = S.shape
    result = []
    for c in range(y.shape[1]):
        Y = stft(y[:, c])[:, :frames]
        contributions = {name: np.zeros_like(Y) for name in names}
        for start in range(0, frames, BLOCK_FRAMES):
            sl = slice(start, min(frames, start + BLOCK_FRAMES))
            s = S[:, :, sl]
            gram = np.einsum("qbf,pbf->bqp", np.conj(s), s)
            gram += 1e-9 * np.trace(gram, axis1=1, axis2=2)[:, None, None] / P * np.eye(P) + FLOOR * np.eye(P)
            rhs = np.einsum("pbf,bf->bp", np.conj(s), Y[:, sl])
            g = np.linalg.solve(gram, rhs[..., None])[..., 0]  # (bins, P)
            for i, (name, _) in enumerate(basis):
                contributions[name][:, sl] += g[:, i, None] * s[i]
        residual = Y - sum(contributions.values())
        result.append((contributions, residual, Y))
    return result


def energy(z):
    return float(np.sum(np.abs(z) ** 2))


def db(a, b):
    return 10 * math.log10(max(a, FLOOR) / max(b, FLOOR))


def figures(system, scene_set, onsets, folder, tool, delay):
    f = {}
    out = {}
    for name, parts in scene_set.items():
        y = render(system, stereo(parts), folder, tool, delay)
        out[name] = (y, decompose(y, parts))

    def group_energy(name, group, part=None):
        y, dec = out[name]
        g = groups(y.shape[1])[group]
        total = 0.0
        for c in g:
            contributions, residual, Y = dec[c]
            total += energy(Y) if part is None else sum(energy(contributions[p]) for p in part)
        return total

    f["centre → surrounds"] = db(group_energy("speech", "surrounds"), group_energy("speech", "fronts"))
    f["C share"] = db(group_energy("speech", "centre"), group_energy("speech", "all"))
    for scene, suffix in (("speechOverAmbience", ""), ("speechInRoom", " (room)")):
        f["C isolation" + suffix] = db(group_energy(scene, "centre", ["speech"]),
                                       group_energy(scene, "centre", ["ambL", "ambR"]))
        f["surround purity" + suffix] = db(group_energy(scene, "surrounds", ["ambL", "ambR"]),
                                           group_energy(scene, "surrounds", ["speech"]))
    f["hard left, wrong side"] = db(group_energy("hardLeft", "right"), group_energy("hardLeft", "left"))
    f["hard left into surrounds"] = db(group_energy("hardLeft", "surrounds"), group_energy("hardLeft", "fronts"))
    f["half left, wrong side"] = db(group_energy("halfLeft", "right"),
                                    group_energy("halfLeft", "left") + group_energy("halfLeft", "centre"))
    f["ambience → surrounds"] = db(group_energy("ambience", "surrounds"), group_energy("ambience", "fronts"))

    y, dec = out["speechOverAmbience"]
    everything = sum(energy(dec[c][2]) for c in groups(y.shape[1])["all"])
    unexplained = sum(energy(dec[c][1]) for c in groups(y.shape[1])["all"])
    f["residual"] = db(unexplained, everything)

    inp = stereo(scene_set["speechOverAmbience"])
    n = inp.shape[0]
    g = groups(y.shape[1])
    error = 0.0
    for side, chans in ((0, g["left"]), (1, g["right"])):
        folded = y[:n, side] + math.sqrt(0.5) * (y[:n, 2] + sum(y[:n, c] for c in chans[1:]))
        edge = FRAME  # leave out the ends, where a late system has no output yet
        error += float(np.sum((folded[edge:-edge] - inp[edge:-edge, side]) ** 2))
    f["fold-down error"] = db(error, float(np.sum(inp[FRAME:-FRAME] ** 2)))

    y, dec = out["hitsOverAmbience"]
    hit_c = istft(dec[2][0]["hits"], y.shape[0])
    before = sum(float(np.sum(hit_c[max(0, a - int(0.038 * RATE)) : a] ** 2)) for a in onsets)
    first = sum(float(np.sum(hit_c[a : a + int(0.007 * RATE)] ** 2)) for a in onsets)
    f["hit pre-echo"] = db(before, first)
    f["hits → surrounds"] = db(group_energy("hitsOverAmbience", "surrounds", ["hits"]),
                               group_energy("hitsOverAmbience", "fronts", ["hits"]))
    return f


# Bars for our spectral presets, against ffmpeg on the same layout: (figure, test).
BARS = {
    "centre → surrounds": lambda ours, ff: ours <= -25,
    "C share": lambda ours, ff: ours >= -3,
    "C isolation": lambda ours, ff: ours >= ff + 5,
    "surround purity": lambda ours, ff: ours >= ff + 3,
    "hard left, wrong side": lambda ours, ff: ours <= -30,
    "hard left into surrounds": lambda ours, ff: ours <= -20,
    "half left, wrong side": lambda ours, ff: ours <= -20,
    "ambience → surrounds": lambda ours, ff: ours >= -3,
    "residual": lambda ours, ff: ours <= ff + 3,
    "fold-down error": lambda ours, ff: ours <= -8,
    "hit pre-echo": lambda ours, ff: ours <= ff,
    "hits → surrounds": lambda ours, ff: ours <= ff - 3,
    "delay (samples)": lambda ours, ff: ours == 0,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", default=os.path.join(here, "..", "build", "tools", "orvane-upmix"))
    parser.add_argument("--seconds", type=float, default=8.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--set", action="append", default=[], metavar="ID=VALUE",
                        help="a parameter for every render of ours, after the preset; repeatable")
    args = parser.parse_args()
    for program in ("espeak-ng", "ffmpeg"):
        if shutil.which(program) is None:
            sys.exit("separation.py: " + program + " is missing (apt-get install " + program + ")")
    if not os.access(args.tool, os.X_OK):
        sys.exit("separation.py: no orvane-upmix at " + args.tool + " (build it, or pass --tool)")

    ours = [args.tool] + [option for value in args.set for option in ("--set", value)]
    with tempfile.TemporaryDirectory(prefix="orvane-separation.") as folder:
        n = int(args.seconds * RATE)
        scene_set, onsets = scenes(n, folder, np.random.default_rng(args.seed))
        table = {}
        for system in SYSTEMS:
            delay = delay_of(system, folder, ours)
            table[system[0]] = figures(system, scene_set, onsets, folder, ours, delay)
            table[system[0]]["delay (samples)"] = delay

    titles = [s[0] for s in SYSTEMS]
    rows = list(next(iter(table.values())).keys())
    print("| Figure | " + " | ".join(titles) + " |")
    print("|---|" + "---|" * len(titles))
    for row in rows:
        cells = []
        for t in titles:
            v = table[t][row]
            cells.append(str(v) if row.startswith("delay") else ("−∞" if v < -250 else f"{v:+.1f}".replace("-", "−")))
        print("| " + row + " | " + " | ".join(cells) + " |")

    print()
    failed = []
    for ours, ff in (("Spectral 5.1", "ffmpeg 5.1"), ("Spectral 7.1", "ffmpeg 7.1")):
        for figure, test in BARS.items():
            if not test(table[ours][figure], table[ff][figure]):
                failed.append(ours + ": " + figure)
    print("Bars: all met" if not failed else "Bars missed: " + "; ".join(failed))


if __name__ == "__main__":
    main()
