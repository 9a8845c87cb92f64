#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A first start under JACK: a dummy server of its own, no ALSA device, an empty settings
# folder; the Standalone must open JACK and show its ports. Skips (77) where jackd cannot start.
# Usage: jack-ports-test.sh STANDALONE XVFB_RUN WINDOW_ATOMS_SCRIPT
set -u
app=$1 xvfb=$2 atoms=$3

skip() { echo "SKIP: $*"; exit 77; }
command -v jackd >/dev/null && command -v jack_lsp >/dev/null || skip "jackd or jack_lsp is missing (Debian: jackd2)"

# JACK keeps a registry in /dev/shm that outlives its servers. Where a mount namespace can be had,
# the test runs in one with a /dev/shm of its own, so nothing is left behind; elsewhere it removes
# the registry afterwards if the test made it.
if [ -z "${ORVANE_OWN_SHM:-}" ]; then
    for how in "unshare --mount --propagation private" "unshare --user --map-root-user --mount --propagation private"; do
        if $how sh -c 'mount -t tmpfs tmpfs /dev/shm' 2>/dev/null; then
            ORVANE_OWN_SHM=1 exec $how bash -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec bash "$0" "$@"' "$0" "$@"
        fi
    done
fi
registry=/dev/shm/jack-shm-registry
registryWasThere=$([ -e "$registry" ] && echo 1)

tmp=$(mktemp -d)
groups=()
# Each started command leads a process group of its own: the Standalone's group holds xvfb-run
# and Xvfb, and goes first, so that jackd sees its client leave and removes its files.
cleanup() {
    for ((i = ${#groups[@]} - 1; i >= 0; i--)); do
        g=${groups[i]}
        kill -TERM -- "-$g" 2>/dev/null
        for _ in $(seq 50); do kill -0 -- "-$g" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- "-$g" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$tmp"
    [ -n "${ORVANE_OWN_SHM:-}" ] || [ -n "$registryWasThere" ] || rm -f "$registry"
}
trap cleanup EXIT

export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# ALSA lists one device, as on a desktop whose "default" goes through a sound server that is not
# there, and it cannot open: the framework's first choice is ALSA's, and fails.
cat >"$tmp/alsa.conf" <<'ALSA'
pcm.!default { type hw card 99 hint { show on description "A card that is not there" } }
ctl.!default { type hw card 99 }
ALSA
export ALSA_CONFIG_PATH="$tmp/alsa.conf"
export JACK_DEFAULT_SERVER="orvane-$(basename "$tmp")" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

setsid jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 -C 2 -P 2 >"$tmp/jackd.log" 2>&1 &
groups+=($!)
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { cat "$tmp/jackd.log"; skip "jackd -d dummy did not start"; }

setsid "$xvfb" -a -s "-screen 0 1280x1024x24 -noreset" "$atoms" "$app" >"$tmp/app.log" 2>&1 &
groups+=($!)

for _ in $(seq 300); do
    ports=$(jack_lsp 2>/dev/null | grep '^Orvane Upmix:')
    if [ -n "$ports" ]; then
        echo "The Standalone's ports:"
        echo "$ports"
        exit 0
    fi
    sleep 0.1
done
echo "FAIL: no port of the Standalone's appeared in jack_lsp within 30 s"
echo "jack_lsp:"; jack_lsp 2>&1
echo "The Standalone's output:"; cat "$tmp/app.log"
exit 1
