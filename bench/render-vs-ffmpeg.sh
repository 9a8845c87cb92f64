#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders one generated 10-minute stereo file to 7.1 with orvane-upmix and with
# ffmpeg's surround filter, whole process with file I/O, and prints both CPU
# times (user + sys, best of $ORVANE_BENCH_RUNS runs, default 3, each into a
# fresh file) and their ratio. The bar: orvane-upmix at least 10x faster.
#
#   bench/render-vs-ffmpeg.sh [seconds]      (build dir: $ORVANE_BUILD_DIR or ./build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
seconds="${1:-600}"
runs="${ORVANE_BENCH_RUNS:-3}"
tool="$build/tools/orvane-upmix"

for program in sox ffmpeg; do
    command -v "$program" >/dev/null || { echo "render-vs-ffmpeg: $program is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target orvane-upmix >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Independent pink noise on each side, 24-bit, 48 kHz.
sox -n -r 48000 -b 24 -c 2 "$work/in.wav" synth "$seconds" pinknoise pinknoise gain -6

# Prints the least user + sys CPU seconds of $runs runs of a command writing $out (removed before each run).
best_cpu_seconds() {
    local out="$1" TIMEFORMAT='%3U %3S' times best=""
    shift
    for _ in $(seq "$runs"); do
        rm -f "$out"
        times="$( { time "$@" >/dev/null 2>&1; } 2>&1 )"
        best="$(awk -v t="$times" -v b="$best" 'BEGIN { split(t, x, " "); s = x[1] + x[2]; printf "%.3f", (b == "" || s < b) ? s : b }')"
    done
    echo "$best"
}

orvane="$(best_cpu_seconds "$work/orvane.wav" "$tool" render "$work/in.wav" "$work/orvane.wav" --layout 7.1 --quiet)"
ffmpeg="$(best_cpu_seconds "$work/ffmpeg.wav" ffmpeg -nostdin -y -v error -i "$work/in.wav" -af surround=chl_out=7.1 -c:a pcm_s24le "$work/ffmpeg.wav")"

for f in orvane ffmpeg; do
    [ -s "$work/$f.wav" ] || { echo "render-vs-ffmpeg: $f produced no output" >&2; exit 1; }
done

ratio="$(awk -v a="$ffmpeg" -v b="$orvane" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')"
echo "input:        ${seconds} s stereo, 48 kHz, 24-bit (sox pink noise), rendered to 7.1, 24-bit"
echo "orvane-upmix: ${orvane} s CPU (user + sys, best of $runs)"
echo "ffmpeg:       ${ffmpeg} s CPU (user + sys, best of $runs), -af surround=chl_out=7.1"
echo "ratio:        ${ratio}x (bar: at least 10x)"
awk -v r="$ratio" 'BEGIN { exit (r >= 10 ? 0 : 1) }'
