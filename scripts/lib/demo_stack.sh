# SPDX-License-Identifier: GPL-3.0-or-later
# The demo's system on loopback: the club web site under lighttpd, the virtual radio link, a
# profile for each program and the headless gateway; then the terminal's start and the clean-up.
# Source scripts/lib/common.sh first. Set before use: root (the project), work (an empty
# folder), gate_bin, term_bin and link_bin (the programs).

site_pid="" link_pid="" gate_pid="" term_pid="" term_input_open=0 gate_ready=0 term_ready=0 stderr_on_4=0
term_status=0 gate_status=0 cleanup_done=0
first_request="http://127.0.0.1/"
wait_hint="see the logs in $work"

# The club web site, on a free loopback port: $http_port.
start_site() {
  serve_folder "$root/demo/site"
  say "web site demo/site served on 127.0.0.1:$http_port"
}

# The radio channel: a pty for the gateway, one for the terminal, one for the demo's first request
# when the terminal has a window.
start_link() {
  setsid "$link_bin" --verbose --pty "$work/gate-tnc" --pty "$work/term-tnc" --pty "$work/sender-tnc" \
    </dev/null >"$work/kisslink.out" 2>"$work/kisslink.log" &
  link_pid=$!
  wait_for "the virtual radio link" 10 test -L "$work/sender-tnc"
}

# A profile for each program in $work/config, the demo files in the gateway's folder.
write_profiles() {
  local profile
  mkdir -p "$work/gateway"
  profile=$(profile_folder "$work/config")
  export XDG_CONFIG_HOME=$work/config
  cat >"$profile/corvgate.conf" <<CONF
[CV2]
port=0
callsign=GATE
ssid=0
baudrate=9600
tnc=TAPR

[Devices]
COM1=$work/gate-tnc
CONF
  cat >"$profile/corvterm.conf" <<CONF
[Skerry]
port=0
server=GATE
callsign=N0CALL-1
baudrate=3
tnc=0

[Devices]
COM1=$work/term-tnc
CONF
  cp "$root"/demo/services.txt "$root"/demo/allowed.txt "$root"/demo/banned.txt "$work/gateway/"
}

gateway_ready() {
  alive "$gate_pid" || fail "the gateway ended at once: $(cat "$work/gateway.log")"
  grep -q "station 1: TNC parameter frame consumed" "$work/kisslink.log"
}

# The gateway, headless. A pause of 300 ms after each frame instead of the 2000 ms of the air.
start_gateway() {
  (cd "$work/gateway" && exec setsid "$gate_bin" --headless --http-port "$http_port" --pause 300) \
    </dev/null >/dev/null 2>"$work/gateway.log" &
  gate_pid=$!
  wait_for "the gateway's start" 15 gateway_ready
  gate_ready=1
  say "gateway GATE serving (its journal: $work/gateway.log)"
}

start_stack() { start_site; start_link; write_profiles; start_gateway; }

# Waits (at most 15 s) until the terminal has set up its TNC on the link; the count of set-ups
# seen before it started is $1. Sets $started to 1 when the terminal ended first (its status then
# in $ended_status), to 2 when time ran out. The wait runs with standard error closed, so that
# bash's own note on a program that aborted stays out of the messages; the script's standard
# error stays on fd 4 meanwhile, for a Ctrl-C that comes during the wait.
terminal_setups() { grep -c "station 2: TNC parameter frame consumed" "$work/kisslink.log" || true; }
terminal_started() {  # set-ups before
  started=0
  exec 4>&2
  stderr_on_4=1
  wait_for_terminal "$1" 2>/dev/null || started=$?
  stderr_on_4=0
  exec 4>&-
}
wait_for_terminal() {  # set-ups before
  local before=$1 waited=0
  until [ "$(terminal_setups)" -gt "$before" ]; do
    if ! alive "$term_pid"; then
      ended_status=0
      wait "$term_pid" || ended_status=$?
      term_pid=""
      return 1
    fi
    [ "$waited" -lt 150 ] || return 2
    sleep 0.1
    waited=$((waited + 1))
  done
}

# A line-mode terminal fed from the fifo $work/terminal-input on fd 3; its output goes where the
# caller's redirections of this call send it.
start_line_terminal() {
  local before
  before=$(terminal_setups)
  mkfifo "$work/terminal-input"
  setsid "$term_bin" --cli <"$work/terminal-input" &
  term_pid=$!
  exec 3>"$work/terminal-input"
  term_input_open=1
  terminal_started "$before"
}

# Ends everything, once; the statuses of the terminal and the gateway go to $term_status and
# $gate_status.
stop_stack() {
  [ "$cleanup_done" -eq 0 ] || return 0
  cleanup_done=1
  trap '' INT TERM HUP
  # The terminal first: end of input makes a line-mode terminal leave KISS mode and exit.
  if [ "$term_input_open" -eq 1 ]; then
    exec 3>&-
    term_input_open=0
    stop_process "$term_pid" 10 0
    term_status=$ended_status
  elif [ -n "$term_pid" ]; then
    stop_process "$term_pid" 10 TERM
    term_status=$ended_status
  fi
  stop_process "$gate_pid" 10 TERM
  gate_status=$ended_status
  stop_process "$link_pid" 5 TERM
  stop_process "$site_pid" 5 TERM
  term_pid="" gate_pid="" link_pid="" site_pid=""
}

# Each program that had set up its TNC sent the return frame: out of KISS mode, as a real TNC must
# be left.
kiss_mode_left() {
  { [ "$gate_ready" -eq 0 ] || grep -q "station 1: return frame consumed" "$work/kisslink.log"; } &&
    { [ "$term_ready" -eq 0 ] || grep -q "station 2: return frame consumed" "$work/kisslink.log"; }
}
