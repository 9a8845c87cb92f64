#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package orvane-upmix_<version>_<arch>.deb into build/packages/
# from a Release build, and checks it with lintian. Installs what is missing first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" --target orvane-package-contents
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/packages"

deb="$(ls -t "$build"/packages/orvane-upmix_*.deb | head -n 1)"
lintian --fail-on error "$deb"
echo "Package: $deb"
