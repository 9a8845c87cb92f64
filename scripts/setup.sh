#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and testing need on a fresh Debian 12 machine, then
# fetches the bundled typeface. Safe to run again: it installs only what is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source libflac-dev libvorbis-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # The spectral upmix's FFT; bench/separation.py's speech.
    libfftw3-dev espeak-ng
    # The headphone preview's SOFA reader and its default HRIR set.
    libmysofa-dev
    # The Standalone's JACK test server (jackd, jack_lsp); the file player's resampler.
    jackd2 libsamplerate0-dev
    # The loudness tests' reference meter.
    libebur128-dev
    clang-14 libclang-rt-14-dev
    lilv-utils lv2-dev sordi python3 ffmpeg sox xvfb xauth xdotool x11-utils imagemagick
    # The web page report's screenshot test.
    chromium-headless-shell
    dpkg-dev help2man lintian
    # The EBU ADM Renderer in shared/tools/ear, which the --adm tests render with.
    python3-numpy python3-scipy python3-lxml python3-attr python3-yaml
    python3-six python3-multipledispatch python3-importlib-resources
    # bench/music.py's spectrograms.
    python3-matplotlib
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -x "$here/fetch-fonts.sh" ]; then
    "$here/fetch-fonts.sh" || echo "Mulish could not be fetched; the build falls back to the system font."
fi
