# SPDX-License-Identifier: GPL-3.0-or-later
# Shell helpers shared by the scripts: messages, bounded waits, ending processes, loopback ports,
# a web folder on loopback, profile folders and a build that shows its errors. Source it; set
# say_prefix first to name the messages' sender.

# A console that has gone (hang-up) must not stop a clean-up half way: messages never fail.
say() { printf '%s: %s\n' "${say_prefix:-corvina}" "$*" >&2 2>/dev/null || true; }
fail() { say "$*"; exit 1; }

alive() { kill -0 "$1" 2>/dev/null; }
port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A loopback port that nothing answers on now and no UDP socket holds, below the range the system
# hands out to sockets of its own (so a program's ephemeral port cannot take it meanwhile) and below
# 49152 (direwolf refuses a KISS port from there up); the caller retries when it is taken meanwhile.
udp_port_bound() {  # port
  local hex
  hex=$(printf ':%04X ' "$1")
  grep -qs -- "$hex" /proc/net/udp /proc/net/udp6
}
free_port() {
  local port low=10000 high=49152 ephemeral
  read -r ephemeral _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || ephemeral=$high
  [ "$ephemeral" -gt $((low + 1000)) ] && [ "$ephemeral" -lt "$high" ] && high=$ephemeral
  for _ in $(seq 1 50); do
    port=$((low + RANDOM % (high - low)))
    port_answers "$port" || udp_port_bound "$port" || { echo "$port"; return 0; }
  done
  return 1
}

# Waits (at most $2 s) until the command given after it succeeds; fails naming what did not happen.
wait_for() {  # what, seconds, command...
  local what=$1 limit=$2 waited=0
  shift 2
  until "$@"; do
    [ "$waited" -lt $((limit * 10)) ] || fail "$what did not happen within $limit s${wait_hint:+; $wait_hint}."
    sleep 0.1
    waited=$((waited + 1))
  done
}

# Asks a process to end and waits (at most $2 s) for it; SIGKILL after that. Signal 0 sends
# nothing (the process was told some other way). Its status is left in $ended_status.
stop_process() {  # pid, seconds, signal
  local pid=$1 limit=$2 signal=${3:-TERM} waited=0
  ended_status=0
  [ -n "$pid" ] || return 0
  [ "$signal" = 0 ] || kill "-$signal" "$pid" 2>/dev/null || true
  while alive "$pid" && [ "$waited" -lt $((limit * 10)) ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if alive "$pid"; then
    say "process $pid did not end in $limit s; killing it."
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || ended_status=$?
}

# Serves folder $1 under lighttpd on a free loopback port: $http_port (its pid in $site_pid, its
# configuration and log in $work).
serve_folder() {  # folder
  local waited
  for _ in 1 2 3 4 5; do
    http_port=$(free_port) || break
    cat >"$work/lighttpd.conf" <<CONF
server.document-root = "$1"
server.bind = "127.0.0.1"
server.port = $http_port
server.errorlog = "$work/lighttpd.log"
server.modules = ( "mod_indexfile", "mod_staticfile" )
index-file.names = ( "index.html" )
mimetype.assign = ( ".html" => "text/html; charset=utf-8" )
CONF
    setsid lighttpd -D -f "$work/lighttpd.conf" </dev/null >/dev/null 2>>"$work/lighttpd.log" &
    site_pid=$!
    waited=0
    while alive "$site_pid" && ! port_answers "$http_port" && [ "$waited" -lt 50 ]; do sleep 0.1; waited=$((waited + 1)); done
    port_answers "$http_port" && break
    stop_process "$site_pid" 2 TERM
    site_pid=""
  done
  [ -n "$site_pid" ] || fail "the web server would not start; see $work/lighttpd.log."
}

# A program's own settings folder under $1 ($XDG_CONFIG_HOME/Corvina when $1 is XDG_CONFIG_HOME).
profile_folder() {  # config home
  mkdir -p "$1/Corvina"
  echo "$1/Corvina"
}

# Builds quietly into $1 (more arguments go to scripts/build.sh); when the build fails, shows its
# errors (from the first failed step on) and returns 1. Run from the project's root.
build_showing_errors() {  # build dir, cmake options...
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/corvina-build.XXXXXX")
  if scripts/build.sh "$@" >"$log" 2>&1; then
    rm -f "$log"
    return 0
  fi
  say "the build failed:"
  # Ninja marks the failed step FAILED:, cmake its configure errors CMake Error.
  sed -n '/^FAILED:\|^CMake Error\|error:/,$p' "$log" | head -n 80 >&2
  grep -q '^FAILED:\|^CMake Error\|error:' "$log" || tail -n 40 "$log" >&2
  say "the whole build output is in $log."
  return 1
}
