#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: package-test.sh BUILD_DIR HOST_TESTS VERSION with-font-licence|without-font-licence
# Packages the built tree with CPack, unpacks the .deb into a temporary root (never
# into the system) and checks its fields, its files, and that what it installed runs
# from there.
set -euo pipefail
build="$1" host_tests="$2" version="$3" font_licence="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/*.deb)
deb="${debs[0]}"
[ "$(basename "$deb")" = "orvane-upmix_${version}_$(dpkg --print-architecture).deb" ] || fail "package file name $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = orvane-upmix ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "Description has no real extended text"
# Computed from the binaries: the C library, the codecs and the spectral upmix's FFT they link.
for lib in libc6 libstdc++6 libflac12 libvorbisenc2 libfftw3-single3; do
    [[ ", $(field Depends)" == *", $lib (>="* ]] || fail "Depends lacks $lib: $(field Depends)"
done
# The renderer measures loudness itself; libebur128 is only the tests' reference.
[[ "$(field Depends)" != *libebur128* ]] || fail "Depends names libebur128: $(field Depends)"

root="$work/root"
dpkg -x "$deb" "$root"
prefix="$root/usr"
[ "$(ls -A "$root")" = usr ] || fail "files outside /usr: $(ls -A "$root")"

expected=(
    "bin/orvane-upmix"
    "bin/orvane-upmix-standalone"
    "lib/vst3/Orvane Upmix.vst3/Contents/$(uname -m)-linux/Orvane Upmix.so"
    "lib/lv2/Orvane Upmix.lv2/manifest.ttl"
    "lib/lv2/Orvane Upmix.lv2/dsp.ttl"
    "lib/lv2/Orvane Upmix.lv2/libOrvane Upmix.so"
    "share/applications/orvane-upmix.desktop"
    "share/icons/hicolor/scalable/apps/orvane-upmix.svg"
    "share/man/man1/orvane-upmix.1.gz"
    "share/man/man1/orvane-upmix-standalone.1.gz"
    "share/doc/orvane-upmix/copyright"
    "share/doc/orvane-upmix/changelog.gz"
)
[ "$font_licence" = with-font-licence ] && expected+=("share/doc/orvane-upmix/Mulish/OFL.txt")
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "missing $file"
done
for program in orvane-upmix orvane-upmix-standalone; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not executable"
done
grep -q '^Exec=orvane-upmix-standalone$' "$prefix/share/applications/orvane-upmix.desktop" || fail ".desktop does not start the Standalone"
grep -q '^Icon=orvane-upmix$' "$prefix/share/applications/orvane-upmix.desktop" || fail ".desktop names another icon"
# The page is the program's own --help: it must list the render options.
zcat "$prefix/share/man/man1/orvane-upmix.1.gz" | grep -q 'output layout (default' || fail "the man page lacks the render options"

# The renderer runs from the unpacked root and renders.
tool="$prefix/bin/orvane-upmix"
[ "$("$tool" --version)" = "orvane-upmix $version" ] || fail "--version: $("$tool" --version)"
if "$tool" demo "$work/demo.wav" --seconds 1 && "$tool" render "$work/demo.wav" "$work/out.wav" --layout 5.1 --quiet; then
    [ -s "$work/out.wav" ] || fail "render wrote no output"
else
    fail "the unpacked renderer could not render"
fi

# The plug-ins load from the unpacked root in JUCE's hosts and play as the renderer renders.
if ! ORVANE_HOST_TEST_PREFIX="$prefix" ORVANE_TEST_OUTPUT="$work/host-tests" "$host_tests" --gtest_brief=1 >"$work/host.log" 2>&1; then
    cat "$work/host.log"
    fail "the hosting tests failed on the unpacked bundles"
fi

if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" 2>/dev/null || fail "lintian reports errors"
else
    echo "lintian is not installed; the package was not checked by it"
fi

[ "$failed" = 0 ] && echo "package: all checks passed"
exit "$failed"
