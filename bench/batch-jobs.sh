#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders a batch of generated stereo files to 7.1.4 with `--jobs 1` and with
# `--jobs 2`, whole process with file I/O, and prints the wall-clock times (best of
# $ORVANE_BENCH_RUNS runs each, default 3, each into an empty output folder) and their ratio.
#
#   bench/batch-jobs.sh [files] [seconds] [render options...]
#
# Default: 16 files of 300 s, rendered with the default options; build dir: $ORVANE_BUILD_DIR or ./build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
files="${1:-16}"
seconds="${2:-300}"
shift $(($# < 2 ? $# : 2))
options=("$@")
runs="${ORVANE_BENCH_RUNS:-3}"
tool="$build/tools/orvane-upmix"

command -v sox >/dev/null || { echo "batch-jobs: sox is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target orvane-upmix >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Independent pink noise on each side, 24-bit, 48 kHz; the copies cost no synthesis time.
mkdir "$work/in"
sox -n -r 48000 -b 24 -c 2 "$work/in/song1.wav" synth "$seconds" pinknoise pinknoise gain -6
for i in $(seq 2 "$files"); do
    cp "$work/in/song1.wav" "$work/in/song$i.wav"
done

# Renders the batch with --jobs $1 into an empty folder and prints the wall-clock seconds.
# The previous run's output is written back to disk first, so no run pays for another's.
wall_seconds() {
    local jobs="$1" TIMEFORMAT='%3R' time
    rm -rf "$work/out" && mkdir "$work/out" && sync
    time="$( { time "$tool" render "$work"/in/*.wav --output-dir "$work/out" --jobs "$jobs" --quiet "${options[@]}" >/dev/null; } 2>&1 )"
    [ "$(ls "$work/out" | wc -l)" = "$files" ] || { echo "batch-jobs: --jobs $jobs did not write $files files" >&2; exit 1; }
    echo "$time"
}

# Runs alternate between the two settings, so a slow spell of the machine hits both alike.
one="" two=""
for _ in $(seq "$runs"); do
    one="$one $(wall_seconds 1)"
    two="$two $(wall_seconds 2)"
done
least() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n | head -n 1; }
echo "runs, --jobs 1:$one"
echo "runs, --jobs 2:$two"
one="$(least "$one")"
two="$(least "$two")"
echo "input:    $files files of $seconds s stereo, 48 kHz, 24-bit (sox pink noise), options: ${options[*]:-none}"
echo "--jobs 1: ${one} s wall clock (best of $runs)"
echo "--jobs 2: ${two} s wall clock (best of $runs)"
echo "speed-up: $(awk -v a="$one" -v b="$two" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')x on $(nproc) cores"
