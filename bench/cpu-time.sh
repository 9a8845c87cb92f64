# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the renderer's bench scripts: checks the tools they need, builds orvane-upmix ($tool,
# in $ORVANE_BUILD_DIR or ./build), makes a work folder removed on exit ($work), and times commands,
# best of $runs ($ORVANE_BENCH_RUNS, default 3). Needs $root and $name.

build="${ORVANE_BUILD_DIR:-$root/build}"
runs="${ORVANE_BENCH_RUNS:-3}"
tool="$build/tools/orvane-upmix"

for program in sox ffmpeg; do
    command -v "$program" >/dev/null || { echo "$name: $program is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target orvane-upmix >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# User + sys CPU seconds of one run of a command writing $out (removed first).
cpu_seconds() {
    local out="$1" TIMEFORMAT='%3U %3S' times
    shift
    rm -f "$out"
    times="$( { time "$@" >/dev/null 2>&1; } 2>&1 )"
    [ -s "$out" ] || { echo "$name: $* produced no output" >&2; exit 1; }
    awk -v t="$times" 'BEGIN { split(t, x, " "); printf "%.3f", x[1] + x[2] }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
