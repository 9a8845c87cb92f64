#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How the spectral presets treat real music, against ffmpeg's surround filter.

Renders 30 s excerpts of game music that Debian ships (all GPL-2+, as each package's
/usr/share/doc/PKG/copyright says) through orvane-upmix and `ffmpeg -af surround`, and prints
Markdown tables: the centre's musical noise against the input's mid (L+R)/sqrt2, the stereo
fold-down error, each speaker group's share of the energy and the LFE's level. It writes one
PNG per excerpt: the spectrograms of the mid and of both 7.1 centres on one colour scale.

    bench/music.py [--tool build/tools/orvane-upmix] [--out DIR] [--seconds 30] [--only NAME]

Excerpts: package, file under its music folder, offset (s), L/R correlation of the 30 s at 48 kHz:

    forest_theme  supertux-data      music/forest/forest_theme.ogg   15  0.22  wide, orchestral, no drums
    battle_theme  supertux-data      music/misc/battle_theme.ogg     90  0.24  wide, dense, drums
    hellforce     freedroidrpg-data  music/hellforce.ogg              0  0.42  electronic, a filter sweep
    TheBeginning  freedroidrpg-data  music/TheBeginning.ogg          60  0.60  sparse pads, no drums
    jewels        supertux-data      music/antarctic/jewels.ogg       0  0.64  sparse plucked notes, a bass
    menu          freedroidrpg-data  music/menu.ogg                 120  0.77  electronic, dense drums
    ImperialArmy  freedroidrpg-data  music/ImperialArmy.ogg          45  0.85  orchestral march, drums
    track2        neverball-data     bgm/track2.ogg                  15  0.91  narrow, band with drums

The figures, all on a 1024-point Hann STFT with a hop of 512, over the bins from 100 Hz up to
the mid's bandwidth (the highest bin whose long-term power is within 60 dB of the mid's
loudest bin):
- log-kurtosis ratio: each bin's power divided by its mean over time, the kurtosis (not
  excess) of all those values pooled, ln(kurtosis of C / kurtosis of the mid). 0 is the mid's.
- sparkle ratio: the share of cells more than 10 dB above both the frame before and the frame
  after, among cells within 60 dB of the signal's own loudest cell; C's share over the mid's.
- fold-down error: L + 0.7071 C + 0.7071 each left surround (and so for R, no LFE) against the
  input, over both sides, after moving the output back by the system's delay.
- shares of the output's energy, and the LFE's energy below 120 Hz against the mid's.
Lower is better for the first three. The first and last 8192 samples are left out of every figure.

Needs python3 with numpy, scipy and matplotlib, and ffmpeg (Debian packages), and the music:
apt install supertux-data neverball-data freedroidrpg-data. Renders stay in a temporary folder.
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from scipy import signal  # noqa: E402
from scipy.io import wavfile  # noqa: E402

import upmixers  # noqa: E402

# The STFT is unbounded at its two ends, where nothing is measured.
warnings.filterwarnings("ignore", message="NOLA condition failed")

RATE = 48000
FRAME = 1024
HOP = FRAME // 2
LOW_EDGE = 100.0  # Hz: below it a 1024-point frame has too few bins to say anything
RANGE_DB = 60.0  # how far below the peak a bin or cell still counts
JUMP_DB = 10.0  # a one-frame burst above both neighbours
BASS_EDGE = 120.0  # Hz: the LFE's band
PICTURE_DB = 80.0
PICTURE_BAND = (30.0, 16000.0)
EDGE = 8192  # samples left out at both ends, where a late system has no output yet
FLOOR = 1e-30

# Where each package keeps its music, and its licence.
PACKAGES = {
    "supertux-data": ("/usr/share/games/supertux2", "GPL-2+"),
    "neverball-data": ("/usr/share/games/neverball", "GPL-2+"),
    "freedroidrpg-data": ("/usr/share/freedroidrpg/data/sound", "GPL-2+"),
}

# (name, package, file under the package's folder, offset in s, what it is)
EXCERPTS = [
    ("forest_theme", "supertux-data", "music/forest/forest_theme.ogg", 15, "wide, orchestral, no drums"),
    ("battle_theme", "supertux-data", "music/misc/battle_theme.ogg", 90, "wide, dense, drums"),
    ("hellforce", "freedroidrpg-data", "music/hellforce.ogg", 0, "electronic, a filter sweep"),
    ("TheBeginning", "freedroidrpg-data", "music/TheBeginning.ogg", 60, "sparse pads, no drums"),
    ("jewels", "supertux-data", "music/antarctic/jewels.ogg", 0, "sparse plucked notes, a bass"),
    ("menu", "freedroidrpg-data", "music/menu.ogg", 120, "electronic, dense drums"),
    ("ImperialArmy", "freedroidrpg-data", "music/ImperialArmy.ogg", 45, "orchestral march, drums"),
    ("track2", "neverball-data", "bgm/track2.ogg", 15, "narrow, band with drums"),
]

# (column title, renderer, layout, preset or ffmpeg layout)
SYSTEMS = [
    ("Spectral 5.1", "ours", "5.1", "Spectral 5.1"),
    ("ffmpeg 5.1", "ffmpeg", "5.1", "5.1"),
    ("Spectral 7.1", "ours", "7.1", "Spectral 7.1"),
    ("ffmpeg 7.1", "ffmpeg", "7.1", "7.1"),
]
PICTURED = ["Spectral 7.1", "ffmpeg 7.1"]

# Each figure's format, and whether it ranks the systems (then its worst and each excerpt's
# value are printed too; lower is better).
ROWS = {
    "log-kurtosis ratio": ("{:+.2f}", True),
    "sparkle ratio": ("{:.2f}×", True),
    "fold-down error (dB)": ("{:+.1f}", True),
    "fronts share (%)": ("{:.1f}", False),
    "C share (%)": ("{:.1f}", False),
    "surrounds share (%)": ("{:.1f}", False),
    "LFE share (%)": ("{:.1f}", False),
    "LFE below 120 Hz (dB)": ("{:+.1f}", False),
}


def fail(message):
    print("music.py: " + message, file=sys.stderr)
    sys.exit(2)


def progress(message):
    print(message, file=sys.stderr, flush=True)


def decode(path, offset, seconds, out):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-ss", str(offset), "-t", str(seconds), "-i", path,
                    "-ar", str(RATE), "-ac", "2", "-c:a", "pcm_f32le", out], check=True)
    return read(out)


def read(path):
    _, x = wavfile.read(path)
    return x.astype(np.float64)


def channel_names():
    """ffmpeg's standard layouts, each as its channels' names in WAV order."""
    text = subprocess.run(["ffmpeg", "-hide_banner", "-layouts"], check=True, capture_output=True, text=True).stdout
    standard = text[text.index("Standard channel layouts:"):]
    return {m.group(1): m.group(2).split("+") for m in re.finditer(r"^(\S+)\s+([A-Z0-9+]+)$", standard, re.M)}


def render(system, src, folder, tool, layouts):
    """The system's output for the WAV at `src`, and its channels' names from the file's own layout."""
    _, kind, layout, preset = system
    out = os.path.join(folder, "out.wav")
    upmixers.render(kind, tool, src, out, layout, preset)
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=channel_layout", "-of", "csv=p=0", out],
                           check=True, capture_output=True, text=True).stdout.strip()
    y = read(out)
    names = layouts[probe]
    assert len(names) == y.shape[1], (probe, y.shape)
    return y, names


def fit(y, n, delay):
    """`y` moved back by `delay` samples and cut or padded to `n`."""
    y = y[delay:]
    return np.pad(y, ((0, max(0, n - y.shape[0])), (0, 0)))[:n]


def fold(y, names):
    """The stereo fold-down: each side with 0.7071 of C and of that side's surrounds, no LFE."""
    r2 = math.sqrt(0.5)
    col = {name: y[:, i] for i, name in enumerate(names)}
    surrounds = [name for name in names if name not in ("FL", "FR", "FC", "LFE")]
    sides = []
    for front, end in (("FL", "L"), ("FR", "R")):
        sides.append(col[front] + r2 * (col["FC"] + sum(col[s] for s in surrounds if s.endswith(end))))
    return np.stack(sides, axis=1)


def delay_of(system, folder, tool, layouts):
    """The delay of a centred click through the system, in samples, found in its fold-down."""
    x = np.zeros((RATE, 2))
    x[10000] = 0.5
    src = os.path.join(folder, "click.wav")
    wavfile.write(src, RATE, x.astype(np.float32))
    y, names = render(system, src, folder, tool, layouts)
    return int(np.argmax(np.abs(np.sum(fold(y, names), axis=1)))) - 10000


def power(x):
    """The power spectrogram, bins by frames, and the bins' frequencies."""
    f, _, z = signal.stft(x, RATE, window="hann", nperseg=FRAME, noverlap=FRAME - HOP, boundary=None, padded=False)
    return np.abs(z) ** 2, f


def band(p, f):
    """The measured bins: from LOW_EDGE up to the highest bin within RANGE_DB of the loudest."""
    spectrum = np.mean(p, axis=1)
    audible = np.nonzero(spectrum >= spectrum.max() * 10 ** (-RANGE_DB / 10))[0]
    return (f >= LOW_EDGE) & (f <= f[audible[-1]])


def kurtosis(p):
    """The kurtosis of the pooled powers, each bin's row divided by its mean over time."""
    w = p / (np.mean(p, axis=1, keepdims=True) + FLOOR)
    d = w - np.mean(w)
    return float(np.mean(d ** 4) / (np.mean(d ** 2) ** 2 + FLOOR))


def sparkle(p):
    """The share of cells that stand out of both neighbouring frames by JUMP_DB, among the cells
    within RANGE_DB of the loudest."""
    level = 10 * np.log10(p + FLOOR)
    here = level[:, 1:-1]
    counted = here >= level.max() - RANGE_DB
    bursts = counted & (here - level[:, :-2] > JUMP_DB) & (here - level[:, 2:] > JUMP_DB)
    return float(np.sum(bursts)) / max(1, int(np.sum(counted)))


def bass(x):
    """The energy below BASS_EDGE."""
    spectrum = np.fft.rfft(x)
    return float(np.sum(np.abs(spectrum[np.fft.rfftfreq(x.size, 1.0 / RATE) < BASS_EDGE]) ** 2))


def db(a, b):
    return 10 * math.log10(max(a, FLOOR) / max(b, FLOOR))


def figures(x, y, names, keep):
    """Every figure of one system on one excerpt; `keep` is the mid's measured bins."""
    mid = (x[:, 0] + x[:, 1]) / math.sqrt(2)
    centre = y[:, names.index("FC")]
    p_mid, _ = power(mid)
    p_c, _ = power(centre)
    energy = {name: float(np.sum(y[:, i] ** 2)) for i, name in enumerate(names)}
    total = sum(energy.values()) + FLOOR
    fronts = energy["FL"] + energy["FR"]
    surrounds = total - fronts - energy["FC"] - energy["LFE"]
    return {
        "log-kurtosis ratio": math.log(kurtosis(p_c[keep]) / kurtosis(p_mid[keep])),
        "sparkle ratio": sparkle(p_c[keep]) / max(sparkle(p_mid[keep]), FLOOR),
        "fold-down error (dB)": db(float(np.sum((fold(y, names) - x) ** 2)), float(np.sum(x ** 2))),
        "fronts share (%)": 100 * fronts / total,
        "C share (%)": 100 * energy["FC"] / total,
        "surrounds share (%)": 100 * surrounds / total,
        "LFE share (%)": 100 * energy["LFE"] / total,
        "LFE below 120 Hz (dB)": db(bass(y[:, names.index("LFE")]), bass(mid)),
    }


def picture(name, x, centres, folder):
    """The spectrograms of the mid and of each pictured system's centre, on one colour scale."""
    mid = (x[:, 0] + x[:, 1]) / math.sqrt(2)
    panels = [("input mid (L+R)/√2", mid)] + [(title + " C", c) for title, c in centres]
    levels = []
    for _, s in panels:
        p, f = power(s)
        levels.append(10 * np.log10(p + FLOOR))
    top = max(float(np.max(level)) for level in levels)
    t = (np.arange(levels[0].shape[1]) * HOP + FRAME / 2) / RATE
    fig, axes = plt.subplots(len(panels), 1, figsize=(12, 3.2 * len(panels)), sharex=True, constrained_layout=True)
    for ax, (title, _), level in zip(axes, panels, levels):
        mesh = ax.pcolormesh(t, f[1:], level[1:], vmin=top - PICTURE_DB, vmax=top, cmap="magma", shading="auto")
        ax.set_yscale("log")
        ax.set_ylim(*PICTURE_BAND)
        ax.set_ylabel("Hz")
        ax.set_title(title, loc="left", fontsize=10)
    axes[-1].set_xlabel("s")
    fig.colorbar(mesh, ax=axes, label="dB", shrink=0.6)
    fig.suptitle(name)
    path = os.path.join(folder, name + ".png")
    fig.savefig(path, dpi=100)
    plt.close(fig)
    return path


def cell(row, v):
    if v < -250:
        return "−∞"
    return ROWS[row][0].format(v).replace("-", "−")


def table(header, rows):
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", default=os.path.join(here, "..", "build", "tools", "orvane-upmix"))
    parser.add_argument("--out", help="folder for the PNGs (default: a new temporary folder)")
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--only", choices=[e[0] for e in EXCERPTS], help="run one excerpt")
    args = parser.parse_args()
    for program in ("ffmpeg", "ffprobe"):
        if shutil.which(program) is None:
            fail(program + " is missing (apt install ffmpeg)")
    if not os.access(args.tool, os.X_OK):
        fail("no orvane-upmix at " + args.tool + " (build it, or pass --tool)")
    excerpts = [e for e in EXCERPTS if args.only in (None, e[0])]
    missing = sorted({e[1] for e in excerpts if not os.path.isfile(os.path.join(PACKAGES[e[1]][0], e[2]))})
    if missing:
        fail("the music is missing: apt install " + " ".join(missing))
    out = args.out or tempfile.mkdtemp(prefix="orvane-music.")
    os.makedirs(out, exist_ok=True)
    progress("PNGs go to " + out)

    layouts = channel_names()
    results = {}  # (excerpt, system title) -> figures
    described = []
    with tempfile.TemporaryDirectory(prefix="orvane-music.") as folder:
        delays = {s[0]: delay_of(s, folder, args.tool, layouts) for s in SYSTEMS}
        assert all(0 <= d < EDGE for d in delays.values()), delays
        for name, package, path, offset, what in excerpts:
            progress(name)
            src = os.path.join(folder, "in.wav")
            x = decode(os.path.join(PACKAGES[package][0], path), offset, args.seconds, src)
            n = x.shape[0]
            inner = slice(EDGE, n - EDGE)
            p_mid, f = power((x[inner, 0] + x[inner, 1]) / math.sqrt(2))
            keep = band(p_mid, f)
            correlation = float(np.sum(x[:, 0] * x[:, 1]) / math.sqrt(np.sum(x[:, 0] ** 2) * np.sum(x[:, 1] ** 2)))
            described.append([name, package + " " + path, str(offset), PACKAGES[package][1], what,
                              f"{correlation:.2f}", f"{f[keep][-1] / 1000:.1f}"])
            centres = []
            for system in SYSTEMS:
                y, names = render(system, src, folder, args.tool, layouts)
                y = fit(y, n, delays[system[0]])
                results[name, system[0]] = figures(x[inner], y[inner], names, keep)
                if system[0] in PICTURED:
                    centres.append((system[0], y[:, names.index("FC")]))
            picture(name, x, centres, out)

    titles = [s[0] for s in SYSTEMS]
    names = [e[0] for e in excerpts]
    ranked = [row for row, (_, ranks) in ROWS.items() if ranks]
    table(["Excerpt", "File", "Offset (s)", "Licence", "What", "L/R correlation", "Band top (kHz)"], described)
    print("Delay found and taken out: " + ", ".join(f"{t} {delays[t]}" for t in titles) + " samples.")
    print()
    summary = []
    for row in ROWS:
        values = {t: [results[e, t][row] for e in names] for t in titles}
        label = row + " ↓" if row in ranked else row
        summary.append([label + ", mean"] + [cell(row, float(np.mean(values[t]))) for t in titles])
        if row in ranked:
            summary.append([label + ", worst"] + [cell(row, float(np.max(values[t]))) for t in titles])
    table(["Figure"] + titles, summary)
    for row in ranked:
        table([row + " ↓"] + titles, [[e] + [cell(row, results[e, t][row]) for t in titles] for e in names])
    progress("PNGs: " + out)


if __name__ == "__main__":
    main()
