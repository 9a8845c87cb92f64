#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders one generated 10-minute stereo file to 7.1, whole process with file I/O, and prints CPU
# times (user + sys, best of $ORVANE_BENCH_RUNS rounds, default 3, each into a fresh file):
# orvane-upmix with --quiet (nothing measured), with its summary (loudness of the input, the output
# and the fold-down) and with --target-lufs (a measuring pass, then the render with its summary),
# all on pink noise and on the same noise clipped hard, with --report-html (the summary and the
# web page) on pink noise, a spectral render with its summary on the noise, and ffmpeg's surround
# filter. The bars: the summary costs at most 1.25x the --quiet render on noise and 1.6x on clipped
# noise, the page adds at most 5 % to the render with its summary, a render with its summary is at
# least 10x cheaper than ffmpeg, and the spectral render costs at most two thirds of ffmpeg.
#
#   bench/render-vs-ffmpeg.sh [seconds]      (build dir: $ORVANE_BUILD_DIR or ./build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"

name=render-vs-ffmpeg
source "$root/bench/cpu-time.sh"

# Independent pink noise on each side, 24-bit, 48 kHz; and the same 24 dB hotter, clipped at full
# scale, so that no stretch of it can skip the true-peak interpolation.
sox -n -r 48000 -b 24 -c 2 "$work/noise.wav" synth "$seconds" pinknoise pinknoise gain -6
sox -V1 "$work/noise.wav" "$work/clipped.wav" gain 24

# The renders of one signal take turns, $runs rounds, so that a slow spell of a shared machine
# weighs on all of them alike; each keeps its best.
declare -A best
for _ in $(seq "$runs"); do
    for signal in noise clipped; do
        for mode in quiet summary goal page; do
            case "$mode" in
                quiet) extra=(--quiet) ;;
                summary) extra=() ;;
                goal) extra=(--target-lufs -23) ;;
                page) [ "$signal" = noise ] || continue; extra=(--report-html "$work/page.html") ;;
            esac
            t="$(cpu_seconds "$work/out.wav" "$tool" render "$work/$signal.wav" "$work/out.wav" --layout 7.1 "${extra[@]}")" || exit 1
            best[$signal.$mode]="$(least "$t" "${best[$signal.$mode]:-}")"
        done
    done
    t="$(cpu_seconds "$work/out.wav" "$tool" render "$work/noise.wav" "$work/out.wav" --layout 7.1 --set upmix_mode=1)" || exit 1
    best[spectral]="$(least "$t" "${best[spectral]:-}")"
    t="$(cpu_seconds "$work/ffmpeg.wav" ffmpeg -nostdin -y -v error -i "$work/noise.wav" -af surround=chl_out=7.1 -c:a pcm_s24le "$work/ffmpeg.wav")" || exit 1
    best[ffmpeg]="$(least "$t" "${best[ffmpeg]:-}")"
done

echo "input: ${seconds} s stereo, 48 kHz, 24-bit (sox pink noise), rendered to 7.1, 24-bit; CPU s (user + sys, best of $runs)"
fail=0
for signal in noise clipped; do
    quiet="${best[$signal.quiet]}" summary="${best[$signal.summary]}" goal="${best[$signal.goal]}"
    bar="$([ "$signal" = noise ] && echo 1.25 || echo 1.6)"
    r="$(ratio "$summary" "$quiet")"
    printf '%-8s --quiet %7s   summary %7s (%sx, bar %sx)   --target-lufs -23 %7s (%sx)\n' \
        "$signal" "$quiet" "$summary" "$r" "$bar" "$goal" "$(ratio "$goal" "$quiet")"
    awk -v r="$r" -v b="$bar" 'BEGIN { exit (r <= b ? 0 : 1) }' || fail=1
done

r="$(ratio "${best[noise.page]}" "${best[noise.summary]}")"
printf 'page     --report-html %7s against the summary %7s: %sx (bar 1.05x)\n' "${best[noise.page]}" "${best[noise.summary]}" "$r"
awk -v r="$r" 'BEGIN { exit (r <= 1.05 ? 0 : 1) }' || fail=1

r="$(ratio "${best[ffmpeg]}" "${best[noise.summary]}")"
printf 'ffmpeg   %7s (-af surround=chl_out=7.1): %sx the render with its summary (bar: at least 10x)\n' "${best[ffmpeg]}" "$r"
awk -v r="$r" 'BEGIN { exit (r >= 10 ? 0 : 1) }' || fail=1

r="$(ratio "${best[spectral]}" "${best[ffmpeg]}")"
printf 'spectral %7s (--set upmix_mode=1, with its summary): %sx ffmpeg (bar: at most 0.67x)\n' "${best[spectral]}" "$r"
awk -v r="$r" 'BEGIN { exit (r <= 2 / 3 ? 0 : 1) }' || fail=1
exit "$fail"
