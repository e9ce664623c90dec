#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb (scripts/package.sh), checks it with lintian (fails on any error or warning, and on
# a remaining tag that packaging/README.md does not explain) and the unit's hardening with
# systemd-analyze (prints the score, fails above 2.0). Then installs it twice, once without its
# Recommends and once with them: each time it runs both programs from /usr/bin and checks the
# conffile, the user and state directory, the man pages, the completion, the desktop entries and the
# unit (installed, neither enabled nor started), and purges the package again, leaving no files.
# Exits non-zero on any failure. The install needs root or sudo; for CI or a spare machine.
# Usage: scripts/test-package.sh [--arch ARCH] [--nocheck] [--no-install]
#   --arch, --nocheck: passed to scripts/package.sh; a package for another architecture is checked
#   but not installed. --no-install: build and the checks of the package file only.
set -euo pipefail
cd "$(dirname "$0")/.."

say_prefix=test-package
source scripts/lib/common.sh
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
install=1
package_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --no-install) install=0; shift ;;
    --nocheck) package_args+=(--nocheck); shift ;;
    --arch) [ $# -ge 2 ] || fail "--arch needs an architecture."; package_args+=(--arch "$2")
            [ "$2" = "$(dpkg --print-architecture)" ] || install=0; shift 2 ;;
    *) fail "unknown argument $1; usage: scripts/test-package.sh [--arch ARCH] [--nocheck] [--no-install]" ;;
  esac
done

scripts/deps.sh
if [ "$install" -eq 1 ] && dpkg-query -W -f='${Status}' corvina 2>/dev/null | grep -q "install ok installed"; then
  fail "the corvina package is already installed here; this test would remove it. Remove it first (apt-get remove corvina) or run the test on another machine."
fi

say "building the package"
deb=$(scripts/package.sh "${package_args[@]}" | tail -n 1)
[ -f "$deb" ] || fail "scripts/package.sh left no package."
# apt-get takes a file only by a path with a slash in front ("./x.deb" or absolute); a bare relative
# path reads as a package name.
deb=$(realpath "$deb")
arch=$(dpkg-deb -f "$deb" Architecture)
say "built $(basename "$deb")"
# Read whole first: grep -q stops reading early, and under pipefail dpkg-deb's broken pipe would fail.
info=$(dpkg-deb --info "$deb")
grep -q "Depends: .*libqt6" <<<"$info" || fail "the package names no Qt library among its dependencies; dpkg-shlibdeps did not run."
grep -q "Recommends: .*qt6-wayland" <<<"$info" || fail "the package does not recommend qt6-wayland."
grep -q "Suggests: .*bash-completion" <<<"$info" || fail "the package does not suggest bash-completion."
dbgsym=$(dirname "$deb")/corvina-dbgsym_$(dpkg-deb -f "$deb" Version)_$arch.deb
[ -f "$dbgsym" ] || fail "the build split off no debug symbols (no $(basename "$dbgsym"))."
grep -q "/usr/lib/debug/.build-id/.*\.debug" <<<"$(dpkg-deb -c "$dbgsym")" || fail "$(basename "$dbgsym") holds no debug files."

# lintian on what the build made: no error, no warning, and every remaining tag explained.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
changes=${deb%.deb}.changes
lintian --tag-display-limit 0 --display-info "$changes" >"$work/lintian" 2>&1 || true
grep -v "running with root privileges" "$work/lintian" >&2 || true
if grep -q "^[EW]: " "$work/lintian"; then
  fail "lintian found errors or warnings in $(basename "$deb") or its debug package (above); mend them."
fi
for tag in $(sed -n 's/^[IPX]: [^ ]*: \([a-z0-9.+-]*\).*/\1/p' "$work/lintian" | sort -u); do
  grep -q -- "\`$tag\`" packaging/README.md || fail "lintian says $tag, which packaging/README.md does not explain."
done

# The unit's exposure as systemd scores it, from the packaged file.
dpkg-deb -x "$deb" "$work/unpacked"
unit_file=$work/unpacked/lib/systemd/system/corvgate.service
[ -f "$unit_file" ] || fail "the package holds no lib/systemd/system/corvgate.service."
score=$(systemd-analyze security --offline=true "$unit_file" 2>/dev/null | sed -n 's/.*Overall exposure level for corvgate.service: \([0-9.]*\).*/\1/p')
[ -n "$score" ] || fail "systemd-analyze security gave no score for corvgate.service."
say "corvgate.service exposure (systemd-analyze security): $score"
awk -v s="$score" 'BEGIN { exit !(s <= 2.0) }' || fail "corvgate.service scores $score, above 2.0; run systemd-analyze security --offline=true $unit_file to see what is open."

[ "$install" -eq 1 ] || { say "passed: built for $arch, lintian shows no error or warning, the unit scores $score."; exit 0; }

installed=0
brought=()
remove_package() {
  [ "$installed" -eq 1 ] || return 0
  installed=0
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y -qq corvina "${brought[@]}" >/dev/null
}
trap 'remove_package; rm -rf "$work"' EXIT
version=$(sed -n 's/^project(corvina VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
licence="License: GPL-3.0-or-later (GNU General Public License, version 3 or later)"

check_installed() {
  dpkg-query --showformat='${Conffiles}' --show corvina | grep -q "/etc/corvina/corvgate.conf" \
    || fail "/etc/corvina/corvgate.conf is not a conffile of the package."
  cmp -s /etc/corvina/corvgate.conf packaging/config/corvgate.conf \
    || fail "/etc/corvina/corvgate.conf is not packaging/config/corvgate.conf."

  [ "$(/usr/bin/corvgate --version)" = "corvgate $version"$'\n'"$licence" ] \
    || fail "/usr/bin/corvgate --version did not say corvgate $version and its licence."
  [ "$(QT_QPA_PLATFORM=offscreen /usr/bin/corvterm --version)" = "corvterm $version"$'\n'"$licence" ] \
    || fail "/usr/bin/corvterm --version did not say corvterm $version and its licence."
  # The installed gateway starts headless and refuses an unconfigured profile with status 2.
  local profile status=0
  profile=$(mktemp -d)
  printf '[CV2]\ncallsign=NOCALL\n' >"$profile/corvgate.conf"
  /usr/bin/corvgate --headless --config "$profile/corvgate.conf" --data-dir "$profile" 2>/dev/null || status=$?
  rm -rf "$profile"
  [ "$status" -eq 2 ] || fail "/usr/bin/corvgate --headless with an unconfigured profile ended with status $status, not 2."

  local f
  for f in /usr/share/man/man1/corvgate.1.gz /usr/share/man/man1/corvterm.1.gz \
           /usr/share/applications/corvgate.desktop /usr/share/applications/corvterm.desktop \
           /usr/share/bash-completion/completions/corvgate /usr/share/bash-completion/completions/corvterm \
           /usr/share/icons/hicolor/scalable/apps/corvgate.svg /usr/share/icons/hicolor/256x256/apps/corvterm.png \
           /usr/share/doc/corvina/copyright /usr/share/doc/corvina/changelog.gz \
           /usr/share/doc/corvina/examples/services.txt /usr/share/doc/corvina/examples/station/banned.txt \
           /usr/share/doc/corvina/examples/station/allowed.txt /usr/share/doc/corvina/examples/station/services.txt; do
    [ -e "$f" ] || fail "$f is not installed."
  done
  # The menu's gateway starts in a folder of its own under the user's data folder, not in $HOME:
  # the entry run as a desktop runs it, with a stand-in corvgate that writes where it started.
  if command -v gio >/dev/null; then
    local home=$work/home
    rm -rf "$home" "$work/bin"
    mkdir -p "$home" "$work/bin"
    printf '#!/bin/sh\npwd >"%s/started-in"\n' "$work" >"$work/bin/corvgate"
    chmod +x "$work/bin/corvgate"
    env -u XDG_DATA_HOME HOME="$home" PATH="$work/bin:$PATH" gio launch /usr/share/applications/corvgate.desktop
    wait_for "the menu's corvgate starting" 10 test -s "$work/started-in"
    [ "$(cat "$work/started-in")" = "$home/.local/share/corvgate" ] \
      || fail "the menu's corvgate started in $(cat "$work/started-in"), not in ~/.local/share/corvgate."
    rm -f "$work/started-in"
  fi

  local unit=/lib/systemd/system/corvgate.service
  [ -f "$unit" ] || fail "the unit corvgate.service is not installed in /lib/systemd/system."
  grep -qx "ExecStart=/usr/bin/corvgate --headless --config /etc/corvina/corvgate.conf --data-dir /var/lib/corvgate" "$unit" \
    || fail "$unit does not run /usr/bin/corvgate --headless with the conffile and the state directory."
  [ ! -e /etc/systemd/system/multi-user.target.wants/corvgate.service ] \
    || fail "the install enabled corvgate.service; the operator enables it once it is configured."
  if [ -d /run/systemd/system ] && systemctl is-active --quiet corvgate.service; then
    fail "the install started corvgate.service; the operator starts it once it is configured."
  fi
  getent passwd corvgate >/dev/null || fail "the package made no user corvgate for the service."
  id -nG corvgate | grep -qw dialout || fail "the user corvgate is not in the group dialout (the serial TNC)."
  [ "$(stat -c %a:%U /var/lib/corvgate)" = "750:corvgate" ] || fail "/var/lib/corvgate is not 0750 and owned by corvgate."
  if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify "$unit" 2>&1 | grep -v "^$" >&2 || true
  fi
}

check_purged() {
  [ ! -e /usr/bin/corvgate ] && [ ! -e /usr/bin/corvterm ] || fail "removing the package left the programs in /usr/bin."
  [ ! -e /var/lib/corvgate ] || fail "purging the package left /var/lib/corvgate."
  [ ! -e /etc/corvina/corvgate.conf ] || fail "purging the package left /etc/corvina/corvgate.conf."
  [ ! -e /lib/systemd/system/corvgate.service ] || fail "purging the package left the unit."
}

installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 ~ /^.i/ {print $2}' | sort; }

for recommends in without with; do
  flag=--no-install-recommends
  [ "$recommends" = with ] && flag=--install-recommends
  installed_packages >"$work/before"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$flag" "$deb" >"$work/install" 2>&1 \
    || { cat "$work/install" >&2; fail "apt-get could not install $deb $recommends its Recommends."; }
  installed=1
  # What this install brought besides the package goes again with it.
  mapfile -t brought < <(installed_packages | comm -13 "$work/before" - | grep -v '^corvina$' || true)
  if [ "$recommends" = with ]; then
    dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q "install ok installed" \
      || fail "installing with Recommends did not bring qt6-wayland."
  fi
  check_installed
  say "installed $recommends Recommends${brought[*]:+ (brought ${#brought[@]} package(s))}: checked"
  remove_package
  check_purged
  brought=()
done
say "passed: lintian without errors or warnings, the unit scores $score, installed without and with its Recommends, ran both programs, purged."
