# SPDX-License-Identifier: GPL-3.0-or-later
# Debian packages for the scripts that build: apt through sudo when not root, another architecture
# added to dpkg and apt, and packages installed when they are missing. Source it after common.sh.
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

apt_install() {
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# dpkg and apt take packages of this architecture too (a cross build's libraries).
add_foreign_architecture() {  # architecture
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  say "adding the $1 architecture to dpkg and apt"
  "${sudo_cmd[@]}" dpkg --add-architecture "$1"
  "${sudo_cmd[@]}" apt-get update -qq
}

# Installs those of the packages not installed yet; when apt cannot, once more after updating its lists.
install_missing() {  # packages...
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  say "installing ${missing[*]}"
  apt_install "${missing[@]}" || { "${sudo_cmd[@]}" apt-get update -qq && apt_install "${missing[@]}"; }
}
