#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fetches the Mulish Regular and Bold TTFs that the build embeds, and their licence
# (SIL Open Font License) that installs with them, into .cache/fonts/. Without them
# the build still succeeds and the font is requested from the system by name.
# Re-run cmake after fetching.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dest="${ORVANE_FONT_DIR:-$root/.cache/fonts}"

package="@expo-google-fonts/mulish"
version="0.4.2"
checksums="1d3c2067fd5abaa56cf27ea560ccb7c162d39a624fef53cb947b85a966b0fdae  Mulish_400Regular.ttf
fda6f84f926dfbc405211da63705e79a76c44904b097fda7e23f47fcce536e6e  Mulish_700Bold.ttf
097e9ac414d9251c8580c073a13f8899798c66db746de60662148789ca693f19  OFL.txt"

if [ -d "$dest" ] && (cd "$dest" && echo "$checksums" | sha256sum --check --status 2>/dev/null); then
    exit 0
fi

if ! command -v npm >/dev/null 2>&1; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    echo "Installing npm to fetch the Mulish typeface"
    if ! { "${sudo_cmd[@]}" apt-get update -qq \
           && DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm; }; then
        echo "fetch-fonts: npm is not available; Mulish is not embedded." >&2
        exit 1
    fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! (cd "$work" && npm pack --silent "$package@$version" >/dev/null); then
    echo "fetch-fonts: could not download $package@$version; Mulish is not embedded." >&2
    exit 1
fi

tar -xzf "$work"/*.tgz -C "$work" \
    package/400Regular/Mulish_400Regular.ttf package/700Bold/Mulish_700Bold.ttf package/LICENSE_FONT
cp "$work"/package/400Regular/Mulish_400Regular.ttf "$work"/package/700Bold/Mulish_700Bold.ttf "$work"
cp "$work"/package/LICENSE_FONT "$work"/OFL.txt

if ! (cd "$work" && echo "$checksums" | sha256sum --check --status); then
    echo "fetch-fonts: the downloaded fonts do not match their checksums; Mulish is not embedded." >&2
    exit 1
fi

mkdir -p "$dest"
cp "$work"/Mulish_400Regular.ttf "$work"/Mulish_700Bold.ttf "$work"/OFL.txt "$dest"
echo "Mulish $version fetched into $dest"
