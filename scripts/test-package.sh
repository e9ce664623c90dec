#!/usr/bin/env bash
# Builds the .deb (scripts/package.sh), checks it with lintian (fails on any error) and the unit's
# hardening with systemd-analyze (prints the score, fails above 2.0); then installs it over an old
# service profile, runs both programs from /usr/bin, checks the conffile, the move of the old
# profile's values, the man pages, the completion and the unit, and purges the package again.
# Exits non-zero on any failure. The install needs root or sudo; for CI or a spare machine.
# Usage: scripts/test-package.sh [--no-install]   (--no-install: build and the two checks only)
set -euo pipefail
cd "$(dirname "$0")/.."

say_prefix=test-package
source scripts/lib/common.sh
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
install=1
[ "${1:-}" = "--no-install" ] && install=0

scripts/deps.sh
if [ "$install" -eq 1 ] && dpkg-query -W -f='${Status}' corvina 2>/dev/null | grep -q "install ok installed"; then
  fail "the corvina package is already installed here; this test would remove it. Remove it first (apt-get remove corvina) or run the test on another machine."
fi

say "building the package"
deb=$(scripts/package.sh | tail -n 1)
[ -f "$deb" ] || fail "scripts/package.sh left no package."
# apt-get takes a file only by a path with a slash in front ("./x.deb" or absolute); a bare relative
# path reads as a package name.
deb=$(realpath "$deb")
say "built $(basename "$deb")"
# Read whole first: grep -q stops reading early, and under pipefail dpkg-deb's broken pipe would fail.
info=$(dpkg-deb --info "$deb")
grep -q "Depends: .*libqt6" <<<"$info" || fail "the package names no Qt library among its dependencies; dpkg-shlibdeps did not run."
grep -q "Recommends: .*qt6-wayland" <<<"$info" || fail "the package does not recommend qt6-wayland."
ddebs=("$(dirname "$deb")"/corvina-dbgsym_*.ddeb)
[ -f "${ddebs[0]}" ] || fail "cpack split off no debug symbols (corvina-dbgsym)."

# lintian: no error; what it still says is explained in packaging/README.md.
lintian_log=$(mktemp)
unpacked=$(mktemp -d)
trap 'rm -rf "$lintian_log" "$unpacked"' EXIT
lintian --tag-display-limit 0 --display-info "$deb" "${ddebs[0]}" >"$lintian_log" 2>&1 || true
grep -v "running with root privileges" "$lintian_log" >&2 || true
if grep -q "^E: " "$lintian_log"; then
  fail "lintian found errors in $(basename "$deb") or its debug package (above); mend them."
fi

# The unit's exposure as systemd scores it, from the packaged file.
dpkg-deb -x "$deb" "$unpacked"
unit_file=$unpacked/usr/lib/systemd/system/corvgate.service
[ -f "$unit_file" ] || fail "the package holds no usr/lib/systemd/system/corvgate.service."
score=$(systemd-analyze security --offline=true "$unit_file" 2>/dev/null | sed -n 's/.*Overall exposure level for corvgate.service: \([0-9.]*\).*/\1/p')
[ -n "$score" ] || fail "systemd-analyze security gave no score for corvgate.service."
say "corvgate.service exposure (systemd-analyze security): $score"
awk -v s="$score" 'BEGIN { exit !(s <= 2.0) }' || fail "corvgate.service scores $score, above 2.0; run systemd-analyze security --offline=true $unit_file to see what is open."

[ "$install" -eq 1 ] || { say "passed: built, lintian shows no error, the unit scores $score."; exit 0; }

installed=0
remove_package() {
  [ "$installed" -eq 1 ] || return 0
  installed=0
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y -qq corvina >/dev/null
}
trap 'remove_package; rm -rf "$lintian_log" "$unpacked"' EXIT

# A station configured before the conffile existed: its per-user service profile.
old_profile=/var/lib/corvgate/Corvina/corvgate.conf
"${sudo_cmd[@]}" mkdir -p "$(dirname "$old_profile")"
printf '[CV2]\ncallsign=N0GW\nport=0\n\n[Devices]\nCOM1=/dev/ttyUSB0\n' | "${sudo_cmd[@]}" tee "$old_profile" >/dev/null

install_log=$(mktemp)
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$deb" >"$install_log" 2>&1 \
  || { cat "$install_log" >&2; fail "apt-get could not install $deb."; }
installed=1
grep -q "corvina: moved callsign, port, COM1 from $old_profile into /etc/corvina/corvgate.conf" "$install_log" \
  || { cat "$install_log" >&2; fail "the install did not say it moved the old profile's values into the conffile."; }
rm -f "$install_log"
grep -qx "callsign=N0GW" /etc/corvina/corvgate.conf && grep -qx "COM1=/dev/ttyUSB0" /etc/corvina/corvgate.conf \
  || fail "/etc/corvina/corvgate.conf does not hold the old profile's callsign and device."
dpkg-query --showformat='${Conffiles}' --show corvina | grep -q "/etc/corvina/corvgate.conf" \
  || fail "/etc/corvina/corvgate.conf is not a conffile of the package."

version=$(sed -n 's/^project(corvina VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
licence="License: GPL-3.0-or-later (GNU General Public License, version 3 or later)"
[ "$(/usr/bin/corvgate --version)" = "corvgate $version"$'\n'"$licence" ] \
  || fail "/usr/bin/corvgate --version did not say corvgate $version and its licence."
[ "$(QT_QPA_PLATFORM=offscreen /usr/bin/corvterm --version)" = "corvterm $version"$'\n'"$licence" ] \
  || fail "/usr/bin/corvterm --version did not say corvterm $version and its licence."

# The installed gateway starts headless and refuses an unconfigured profile with status 2.
profile=$(mktemp -d)
status=0
printf '[CV2]\ncallsign=NOCALL\n' >"$profile/corvgate.conf"
/usr/bin/corvgate --headless --config "$profile/corvgate.conf" --data-dir "$profile" 2>/dev/null || status=$?
rm -rf "$profile"
[ "$status" -eq 2 ] || fail "/usr/bin/corvgate --headless with an unconfigured profile ended with status $status, not 2."

for f in /usr/share/man/man1/corvgate.1.gz /usr/share/man/man1/corvterm.1.gz \
         /usr/share/applications/corvgate.desktop /usr/share/applications/corvterm.desktop \
         /usr/share/bash-completion/completions/corvgate /usr/share/bash-completion/completions/corvterm \
         /usr/share/icons/hicolor/scalable/apps/corvgate.svg /usr/share/icons/hicolor/256x256/apps/corvterm.png \
         /usr/share/doc/corvina/copyright /usr/share/doc/corvina/changelog.gz \
         /usr/share/doc/corvina/examples/services.txt; do
  [ -f "$f" ] || fail "$f is not installed."
done
unit=/usr/lib/systemd/system/corvgate.service
[ -f "$unit" ] || unit=/lib/systemd/system/corvgate.service
[ -f "$unit" ] || fail "the unit corvgate.service is not installed in /usr/lib/systemd/system."
grep -qx "ExecStart=/usr/bin/corvgate --headless --config /etc/corvina/corvgate.conf --data-dir /var/lib/corvgate" "$unit" \
  || fail "$unit does not run /usr/bin/corvgate --headless with the conffile and the state directory."
getent passwd corvgate >/dev/null || fail "the package made no user corvgate for the service."
[ "$(stat -c %a:%U /var/lib/corvgate)" = "750:corvgate" ] || fail "/var/lib/corvgate is not 0750 and owned by corvgate."
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify "$unit" 2>&1 | grep -v "^$" >&2 || true
fi

remove_package
[ ! -e /usr/bin/corvgate ] && [ ! -e /usr/bin/corvterm ] || fail "removing the package left the programs in /usr/bin."
[ ! -e /var/lib/corvgate ] || fail "purging the package left /var/lib/corvgate."
[ ! -e /etc/corvina/corvgate.conf ] || fail "purging the package left /etc/corvina/corvgate.conf."
say "passed: lintian without errors, the unit scores $score, installed over an old profile (its values moved), ran both programs, purged."
