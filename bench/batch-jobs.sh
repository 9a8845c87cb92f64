#!/usr/bin/env bash
# Renders a batch of generated stereo files to 7.1.4 with `--jobs 1` and with
# `--jobs 2`, whole process with file I/O, and prints the wall-clock times (best of
# $ORVANE_BENCH_RUNS runs, default 3, each into an empty output folder) and their ratio.
#
#   bench/batch-jobs.sh [files] [seconds]    (default 16 files of 300 s; build dir: $ORVANE_BUILD_DIR or ./build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
files="${1:-16}"
seconds="${2:-300}"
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

# Prints the least wall-clock seconds of $runs batch renders with --jobs $1.
best_wall_seconds() {
    local jobs="$1" TIMEFORMAT='%3R' time best=""
    for _ in $(seq "$runs"); do
        rm -rf "$work/out" && mkdir "$work/out"
        time="$( { time "$tool" render "$work"/in/*.wav --output-dir "$work/out" --jobs "$jobs" --quiet >/dev/null; } 2>&1 )"
        [ "$(ls "$work/out" | wc -l)" = "$files" ] || { echo "batch-jobs: --jobs $jobs did not write $files files" >&2; exit 1; }
        best="$(awk -v t="$time" -v b="$best" 'BEGIN { printf "%.2f", (b == "" || t < b) ? t : b }')"
    done
    echo "$best"
}

one="$(best_wall_seconds 1)"
two="$(best_wall_seconds 2)"
echo "input:    $files files of $seconds s stereo, 48 kHz, 24-bit (sox pink noise), rendered to 7.1.4, 24-bit"
echo "--jobs 1: ${one} s wall clock (best of $runs)"
echo "--jobs 2: ${two} s wall clock (best of $runs)"
echo "speed-up: $(awk -v a="$one" -v b="$two" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')x on $(nproc) cores"
