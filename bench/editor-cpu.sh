#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU cost of the open editor: the editor in a real window on a private Xvfb
# display for SECONDS (default 30), with audio running (meters and goniometer
# moving), or with "idle" as a further argument, no audio at all; "spectral" runs the processor in
# Spectral mode, "minimal" shows a blank framework editor of the same size, to compare with.
# Prints the host's own figures and the X server's share.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
host="$build/bench/orvane_editor_cpu"
seconds="${1:-30}"
shift || true

cmake --build "$build" --target orvane_editor_cpu >/dev/null
work="$(mktemp -d)"
display=":$((90 + RANDOM % 500))"
Xvfb "$display" -screen 0 1280x1024x24 -noreset -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

ticks() { awk '{ print $14 + $15 }' "/proc/$xvfb/stat"; }
before="$(ticks)"
# The editor creates its preset folder under HOME; keep that in the scratch folder.
HOME="$work" DISPLAY="$display" "$root/scripts/with-window-atoms.sh" "$host" "$seconds" "$@"
after="$(ticks)"
awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "X server: %.2f %% of one core\n", 100 * t / hz / s }'
