#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The headphone preview's cost: a generated stereo file (10 minutes by default, 48 kHz) rendered to
# 7.1.4, whole process with file I/O, CPU time (user + sys, best of $ORVANE_BENCH_RUNS rounds,
# default 3): orvane-upmix --quiet, the same with --binaural, and ffmpeg's sofalizer (type=freq,
# the default set) on the same bed. The bar: the preview (the second less the first) costs at most
# a fifth of sofalizer.
#
#   bench/binaural-vs-ffmpeg.sh [seconds]      (build dir: $ORVANE_BUILD_DIR or ./build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
sofa=/usr/share/libmysofa/default.sofa

[ -f "$sofa" ] || { echo "binaural-vs-ffmpeg: $sofa is missing (Debian's libmysofa1)" >&2; exit 1; }
name=binaural-vs-ffmpeg
source "$root/bench/cpu-time.sh"

sox -n -r 48000 -b 24 -c 2 "$work/noise.wav" synth "$seconds" pinknoise pinknoise gain -6
"$tool" render "$work/noise.wav" "$work/bed.wav" --layout 7.1.4 --quiet

declare -A best
for _ in $(seq "$runs"); do
    t="$(cpu_seconds "$work/out.wav" "$tool" render "$work/noise.wav" "$work/out.wav" --layout 7.1.4 --quiet)" || exit 1
    best[render]="$(least "$t" "${best[render]:-}")"
    t="$(cpu_seconds "$work/preview.wav" "$tool" render "$work/noise.wav" "$work/out.wav" --layout 7.1.4 --quiet --binaural "$work/preview.wav")" || exit 1
    best[binaural]="$(least "$t" "${best[binaural]:-}")"
    t="$(cpu_seconds "$work/sofalizer.wav" ffmpeg -nostdin -y -v error -i "$work/bed.wav" -af "sofalizer=sofa=$sofa:type=freq" -c:a pcm_s24le "$work/sofalizer.wav")" || exit 1
    best[sofalizer]="$(least "$t" "${best[sofalizer]:-}")"
done

preview="$(awk -v a="${best[binaural]}" -v b="${best[render]}" 'BEGIN { printf "%.3f", a - b }')"
echo "input: ${seconds} s stereo, 48 kHz, 24-bit (sox pink noise), rendered to 7.1.4, 24-bit; CPU s (user + sys, best of $runs)"
printf 'render --quiet                %7s\n' "${best[render]}"
printf 'render --quiet --binaural     %7s (the preview: %s)\n' "${best[binaural]}" "$preview"
printf 'ffmpeg sofalizer (type=freq)  %7s on the bed\n' "${best[sofalizer]}"
r="$(ratio "$preview" "${best[sofalizer]}")"
printf 'the preview costs %sx sofalizer (bar: at most 0.2x)\n' "$r"
awk -v r="$r" 'BEGIN { exit (r <= 0.2 ? 0 : 1) }'
