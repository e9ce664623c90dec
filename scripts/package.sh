#!/usr/bin/env bash
# Builds the .deb, the one way the README and the guides give: a RelWithDebInfo build in
# build-package/ with Debian's hardening flags (dpkg-buildflags, hardening=+all: fortify,
# stack protector, PIE, relro and bindnow), then cpack, which strips the programs and puts their
# debug symbols in a separate corvina-dbgsym package. Prints the path of the .deb.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-package}

say_prefix=package
source scripts/lib/common.sh

flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
# CMake reads no CPPFLAGS; the preprocessor's (_FORTIFY_SOURCE) go with the compiler's.
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
ldflags=$(flags LDFLAGS)

BUILD_TYPE=RelWithDebInfo build_showing_errors "$dir" -DCORVINA_BUILD_TESTS=OFF -DCORVINA_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" -DCMAKE_POSITION_INDEPENDENT_CODE=ON || exit 1
rm -f "$dir"/corvina_*.deb "$dir"/corvina-dbgsym_*.ddeb "$dir"/corvina-dbgsym_*.deb
(cd "$dir" && cpack -G DEB >/dev/null) || fail "cpack could not build the package; run (cd $dir && cpack -G DEB) to see why."
debs=("$dir"/corvina_*.deb)
[ -f "${debs[0]}" ] || fail "cpack left no corvina_*.deb in $dir."

# CPack 3.25 lists the debug files in md5sums by their path in its build tree, and gives the
# debug package no documents; it gets md5sums of its own files and, as the Debian helpers do,
# its document folder as a link to the main package's.
ddebs=("$dir"/corvina-dbgsym_*.ddeb)
[ -f "${ddebs[0]}" ] || fail "cpack split off no debug symbols (no corvina-dbgsym_*.ddeb in $dir)."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -R "${ddebs[0]}" "$work/root"
(cd "$work/root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
mkdir -p "$work/root/usr/share/doc"
ln -s corvina "$work/root/usr/share/doc/corvina-dbgsym"
dpkg-deb --root-owner-group --build "$work/root" "${ddebs[0]}" >/dev/null
echo "${debs[0]}"
