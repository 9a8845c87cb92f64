#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the plug-in in Release and installs the
# VST3 and LV2 bundles into the user's plug-in folders; then renders a stereo
# demo, made by the command-line renderer itself, into a 7.1.4 WAV.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
artefacts="$build/OrvaneUpmix_artefacts/Release"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" --target OrvaneUpmix_VST3 OrvaneUpmix_LV2 OrvaneUpmix_Standalone orvane-upmix

mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Orvane Upmix.vst3" "$HOME/.lv2/Orvane Upmix.lv2"
cp -R "$artefacts/VST3/Orvane Upmix.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Orvane Upmix.lv2" "$HOME/.lv2/"

echo "Installed: $HOME/.vst3/Orvane Upmix.vst3"
echo "Installed: $HOME/.lv2/Orvane Upmix.lv2"
echo "Standalone app: $artefacts/Standalone/Orvane Upmix"

demo="$build/demo"
mkdir -p "$demo"
"$build/tools/orvane-upmix" demo "$demo/demo-stereo.wav"
"$build/tools/orvane-upmix" render "$demo/demo-stereo.wav" "$demo/demo-7.1.4.wav" \
    --layout 7.1.4 --preset "7.1.4 Speakers + Keep L/R" --report "$demo/demo-7.1.4.json"
echo "Demo: $demo/demo-7.1.4.wav (report: $demo/demo-7.1.4.json)"
