#!/usr/bin/env bash
# Builds the .deb (cpack, Release build in build-package/), installs it, runs both programs from
# /usr/bin, checks that the man pages, desktop entries and the systemd unit are in place, and removes
# the package again. Exits non-zero on any failure. Needs root or sudo; for CI or a spare machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=$root/build-package

say_prefix=test-package
source scripts/lib/common.sh
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

scripts/deps.sh
if dpkg-query -W -f='${Status}' corvina 2>/dev/null | grep -q "install ok installed"; then
  fail "the corvina package is already installed here; this test would remove it. Remove it first (apt-get remove corvina) or run the test on another machine."
fi

say "building the package"
BUILD_TYPE=Release build_showing_errors "$dir" -DCORVINA_BUILD_TESTS=OFF -DCORVINA_BUILD_BENCH=OFF || exit 1
rm -f "$dir"/corvina_*.deb
(cd "$dir" && cpack -G DEB >/dev/null) || fail "cpack could not build the package; run (cd $dir && cpack -G DEB) to see why."
debs=("$dir"/corvina_*.deb)
[ -f "${debs[0]}" ] || fail "cpack left no corvina_*.deb in $dir."
deb=${debs[0]}
say "built $(basename "$deb")"
dpkg-deb --info "$deb" | grep -q "Depends: .*libqt6" || fail "the package names no Qt library among its dependencies; dpkg-shlibdeps did not run."

installed=0
remove_package() {
  [ "$installed" -eq 1 ] || return 0
  installed=0
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y -qq corvina >/dev/null
}
trap remove_package EXIT

DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$deb" >/dev/null \
  || fail "apt-get could not install $deb."
installed=1

version=$(sed -n 's/^project(corvina VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(/usr/bin/corvgate --version)" = "corvgate $version" ] || fail "/usr/bin/corvgate --version did not say corvgate $version."
[ "$(QT_QPA_PLATFORM=offscreen /usr/bin/corvterm --version)" = "corvterm $version" ] \
  || fail "/usr/bin/corvterm --version did not say corvterm $version."

# The installed gateway starts headless and refuses an unconfigured profile with status 2.
profile=$(mktemp -d)
status=0
(cd "$profile" && XDG_CONFIG_HOME=$profile /usr/bin/corvgate --headless) 2>/dev/null || status=$?
rm -rf "$profile"
[ "$status" -eq 2 ] || fail "/usr/bin/corvgate --headless with an empty profile ended with status $status, not 2."

for f in /usr/share/man/man1/corvgate.1 /usr/share/man/man1/corvterm.1 \
         /usr/share/applications/corvgate.desktop /usr/share/applications/corvterm.desktop \
         /usr/share/doc/corvina/examples/services.txt; do
  [ -f "$f" ] || [ -f "$f.gz" ] || fail "$f is not installed."
done
unit=/usr/lib/systemd/system/corvgate.service
[ -f "$unit" ] || unit=/lib/systemd/system/corvgate.service
[ -f "$unit" ] || fail "the unit corvgate.service is not installed in /usr/lib/systemd/system."
grep -qx "ExecStart=/usr/bin/corvgate --headless" "$unit" || fail "$unit does not run /usr/bin/corvgate --headless."
grep -qx "WorkingDirectory=/var/lib/corvgate" "$unit" || fail "$unit has no working directory /var/lib/corvgate."
getent passwd corvgate >/dev/null || fail "the package made no user corvgate for the service."
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify "$unit" 2>&1 | grep -v "^$" >&2 || true
fi

remove_package
[ ! -e /usr/bin/corvgate ] && [ ! -e /usr/bin/corvterm ] || fail "removing the package left the programs in /usr/bin."
say "passed: installed, ran both programs from /usr/bin, found the man pages and the unit, removed again."
