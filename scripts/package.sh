#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb from debian/ with Debian's own tools, the one way the README and the guides give:
# installs what the build needs (debian/control's Build-Depends, for the target architecture), then
# dpkg-buildpackage -us -uc -b, which hardens (hardening=+all), strips the programs and puts their
# debug symbols in corvina-dbgsym. The packages go to build-package/ (dpkg-buildpackage leaves them
# beside the tree); prints the path of the .deb.
# Usage: scripts/package.sh [--arch arm64] [--nocheck]
#   --arch arm64: cross-build for arm64 with the cross toolchain, Qt's tools from this machine
#   --nocheck:    build no tests and run none (when the test suite has just run on this tree)
set -euo pipefail
cd "$(dirname "$0")/.."

say_prefix=package
source scripts/lib/common.sh
source scripts/lib/apt_packages.sh

arch=$(dpkg --print-architecture)
nocheck=0
while [ $# -gt 0 ]; do
  case $1 in
    --arch) [ $# -ge 2 ] || fail "--arch needs an architecture, such as arm64."; arch=$2; shift 2 ;;
    --nocheck) nocheck=1; shift ;;
    *) fail "unknown argument $1; usage: scripts/package.sh [--arch arm64] [--nocheck]" ;;
  esac
done
build_arch=$(dpkg --print-architecture)
out=build-package
[ "$arch" = "$build_arch" ] || out=build-package-$arch

# The tools of the build itself, then Build-Depends as this build resolves them (apt reads
# debian/control; a cross build takes each from the architecture it must run on).
tools=(dpkg-dev)
profiles=()
options=(parallel="${JOBS:-$(nproc)}")
# A cross build runs no tests (scripts/test-arm64.sh runs them under the emulator), and the tools
# the tests need must stay the build machine's.
[ "$arch" = "$build_arch" ] || nocheck=1
[ "$nocheck" -eq 1 ] && { profiles+=(nocheck); options+=(nocheck); }
if [ "$arch" != "$build_arch" ]; then
  tools+=("crossbuild-essential-$arch")
  add_foreign_architecture "$arch"
fi
install_missing "${tools[@]}"

profile_list=$(IFS=,; echo "${profiles[*]}")
export DEB_BUILD_PROFILES="$profile_list"
export DEB_BUILD_OPTIONS="${options[*]}"
build_deps() {
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get build-dep -y -qq --no-install-recommends \
    --host-architecture "$arch" ${profile_list:+-P "$profile_list"} ./ >/dev/null
}
if ! dpkg-checkbuilddeps ${profile_list:+-P"$profile_list"} -a"$arch" >/dev/null 2>&1; then
  say "installing the build's dependencies for $arch"
  build_deps || { "${sudo_cmd[@]}" apt-get update -qq && build_deps; } || fail "apt-get build-dep could not install debian/control's Build-Depends for $arch."
fi

say "building the package for $arch (DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS)"
log=$(mktemp "${TMPDIR:-/tmp}/corvina-package.XXXXXX")
if ! dpkg-buildpackage -us -uc -b -a"$arch" >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  fail "dpkg-buildpackage failed (the end of its output is above; all of it in $log)."
fi
rm -f "$log"

# debian/files names what the build made; dpkg-buildpackage left it in the folder above.
version=$(dpkg-parsechangelog -S Version)
mkdir -p "$out"
rm -f "$out"/corvina_*_"$arch".* "$out"/corvina-dbgsym_*_"$arch".deb
for f in $(awk '{print $1}' debian/files) "corvina_${version}_${arch}.changes"; do
  if [ -f "../$f" ]; then mv "../$f" "$out/"; fi
done
deb=$out/corvina_${version}_${arch}.deb
[ -f "$deb" ] || fail "dpkg-buildpackage left no corvina_${version}_${arch}.deb."
echo "$deb"
