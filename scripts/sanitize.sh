#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tests with sanitizers, in trees of their own, and runs them:
#   scripts/sanitize.sh address   AddressSanitizer and UndefinedBehaviorSanitizer, the whole suite (build-asan)
#   scripts/sanitize.sh thread    ThreadSanitizer, the thread stress test (label "stress", build-tsan)
# Too slow for CI, which runs the tests without a window in the checked tree instead; run it
# by hand after changes to the editor or to threading.
# ORVANE_LOCK names a file to flock around the build and the tests, for machines that share cores.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

case "${1:-}" in
    address) preset=asan ;;
    thread)  preset=tsan ;;
    *) echo "usage: $0 address|thread" >&2; exit 2 ;;
esac

locked() {
    if [ -n "${ORVANE_LOCK:-}" ]; then flock "$ORVANE_LOCK" "$@"; else "$@"; fi
}

cmake --preset "$preset"
locked cmake --build --preset "$preset" --parallel "$(nproc)"
locked ctest --preset "$preset" --parallel "$(nproc)"
