# SPDX-License-Identifier: GPL-3.0-or-later
"""The two upmixers the benchmarks compare, each rendering a stereo WAV to a 32-bit float WAV."""

import subprocess


def render(kind, tool, src, out, layout, preset, extra=()):
    """Ours (`kind` "ours": orvane-upmix at `tool` with `preset`, then `extra` arguments) or
    ffmpeg's surround filter, whose `preset` is its output layout."""
    if kind == "ours":
        subprocess.run([tool, "render", src, out, "--layout", layout, "--preset", preset, "--bits", "32f", "--quiet"]
                       + list(extra), check=True)
    else:
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", src, "-af", "surround=chl_out=" + preset,
                        "-c:a", "pcm_f32le", out], check=True)
