#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzzer over its corpus and then on new inputs for SECONDS each (default 600),
# as many at once as there are cores, and prints each one's runs and what it found.
# Builds the checked tree first (clang with libFuzzer). New inputs, crashes and logs go to
# <build>/fuzz-findings/<fuzzer>/; a crash there is the input to turn into a fixture.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
seconds="${1:-600}"
fuzzers=(state wav aiff flac engine)

cmake --build "$build" --target orvane_checked_tree

run() {
    local name="$1" fuzzer="orvane_$1_fuzzer" result runs
    local findings="$build/fuzz-findings/$fuzzer"
    mkdir -p "$findings/new"
    if "$build/checked/fuzz/$fuzzer" -max_total_time="$seconds" $(cat "$root/fuzz/options") \
        -print_final_stats=1 -artifact_prefix="$findings/" -dict="$root/fuzz/corpus/$name.dict" \
        "$findings/new" "$root/fuzz/corpus/$name" > "$findings/log" 2>&1; then
        result="nothing found"
    else
        result="FOUND: $(ls "$findings" | grep -E '^(crash|leak|timeout|oom)-' | tr '\n' ' ')"
    fi
    runs="$(awk '/stat::number_of_executed_units/ { print $2 }' "$findings/log")"
    echo "$fuzzer: ${runs:-?} runs in $seconds s, $result"
    [ "$result" = "nothing found" ]
}
export -f run
export build root seconds

printf '%s\n' "${fuzzers[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run {}' | sort
