#!/usr/bin/env bash
# The whole system on one machine: a web site on loopback, a headless gateway and a terminal joined
# by a virtual radio link. Usage: scripts/demo.sh [--check]
#   --check  for CI: line mode, one request, wait (at most 60 s) for the page text, then end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  -h|--help) sed -n '2,4s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "demo.sh: unknown option $1; run scripts/demo.sh or scripts/demo.sh --check." >&2; exit 2 ;;
esac

# A console that has gone (hang-up) must not stop the clean-up half way: messages never fail.
say() { printf 'demo: %s\n' "$*" >&2 2>/dev/null || true; }
fail() { say "$*"; exit 1; }

scripts/deps.sh
say "building (the first time takes a few minutes)"
scripts/build.sh build >/dev/null
bin=$root/build/bin
for program in corvgate corvterm kisslink; do
  [ -x "$bin/$program" ] || fail "the build did not leave $bin/$program; run scripts/build.sh and read its errors."
done

work=$(mktemp -d "${TMPDIR:-/tmp}/corvina-demo.XXXXXX")
site_pid="" link_pid="" gate_pid="" term_pid="" term_input_open=0 gate_ready=0 term_ready=0 stderr_on_4=0
first_request="http://127.0.0.1/"
page_text="Welcome, station. This page came to you over packet radio."

# Asks a process to end and waits (at most $2 s) for it; SIGKILL after that. Status in $ended_status.
stop_process() {  # pid, seconds, signal
  local pid=$1 limit=$2 signal=${3:-TERM} waited=0
  ended_status=0
  [ -n "$pid" ] || return 0
  [ "$signal" = 0 ] || kill "-$signal" "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt $((limit * 10)) ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    say "process $pid did not end in $limit s; killing it."
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || ended_status=$?
}

cleanup_done=0
term_status=0 gate_status=0
cleanup() {
  [ "$cleanup_done" -eq 0 ] || return 0
  cleanup_done=1
  trap '' INT TERM HUP
  # The terminal first: end of input makes a line-mode terminal leave KISS mode and exit.
  if [ "$term_input_open" -eq 1 ]; then
    exec 3>&-
    term_input_open=0
    stop_process "$term_pid" 10 0  # no signal: the end of input does the work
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
on_exit() {
  local status=$?
  [ "$stderr_on_4" -eq 0 ] || exec 2>&4
  cleanup
  if [ "$check" -eq 0 ] && [ "$status" -eq 0 ] && [ "$gate_ready" -eq 1 ]; then
    if [ "$gate_status" -ne 0 ]; then
      say "the gateway ended with status $gate_status, where 0 was expected; see gateway.log."
      status=1
    elif [ "$term_ready" -eq 1 ] && [ "$term_status" -ne 0 ]; then
      say "the terminal ended with status $term_status, where 0 was expected; see its messages."
      status=1
    elif ! kiss_mode_left; then
      say "a program did not take its TNC out of KISS mode; see kisslink.log."
      status=1
    elif [ "$term_ready" -eq 1 ]; then
      say "both programs took their TNCs out of KISS mode and ended; nothing is left running."
    else
      say "the gateway took its TNC out of KISS mode and ended; nothing is left running."
    fi
  fi
  if [ "$check" -eq 1 ] || [ "$status" -ne 0 ]; then
    [ "$status" -eq 0 ] || say "logs are in $work: $(cd "$work" && echo *.log)."
  fi
  [ "$status" -ne 0 ] || rm -rf "$work"
  exit "$status"
}
trap on_exit EXIT
# A hang-up (the console closed) ends the demo as Ctrl-C does.
trap '[ "$stderr_on_4" -eq 0 ] || exec 2>&4; printf "\n" >&2 2>/dev/null || true; say "ending the demo"; exit 0' INT TERM HUP

# Waits (at most $2 s) until the command given after it succeeds.
wait_for() {  # what, seconds, command...
  local what=$1 limit=$2 waited=0
  shift 2
  until "$@"; do
    [ "$waited" -lt $((limit * 10)) ] || fail "$what did not happen within $limit s; see the logs in $work."
    sleep 0.1
    waited=$((waited + 1))
  done
}
port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
alive() { kill -0 "$1" 2>/dev/null; }

# The web site, on a free loopback port.
mkdir -p "$work/gateway" "$work/config/Corvina"
for attempt in 1 2 3 4 5; do
  http_port=$((20000 + RANDOM % 30000))
  port_answers "$http_port" && continue
  cat >"$work/lighttpd.conf" <<EOF
server.document-root = "$root/demo/site"
server.bind = "127.0.0.1"
server.port = $http_port
server.errorlog = "$work/lighttpd.log"
server.modules = ( "mod_indexfile", "mod_staticfile" )
index-file.names = ( "index.html" )
mimetype.assign = ( ".html" => "text/html; charset=utf-8" )
EOF
  setsid lighttpd -D -f "$work/lighttpd.conf" </dev/null >/dev/null 2>>"$work/lighttpd.log" &
  site_pid=$!
  waited=0
  while alive "$site_pid" && ! port_answers "$http_port" && [ "$waited" -lt 50 ]; do sleep 0.1; waited=$((waited + 1)); done
  port_answers "$http_port" && break
  stop_process "$site_pid" 2 TERM
  site_pid=""
done
[ -n "$site_pid" ] || fail "the web server would not start; see $work/lighttpd.log."
say "web site demo/site served on 127.0.0.1:$http_port"

# The radio channel: a pty for the gateway, one for the terminal, one for the demo's first request
# when the terminal has a window.
setsid "$bin/kisslink" --verbose --pty "$work/gate-tnc" --pty "$work/term-tnc" --pty "$work/sender-tnc" \
  </dev/null >"$work/kisslink.out" 2>"$work/kisslink.log" &
link_pid=$!
wait_for "the virtual radio link" 10 test -L "$work/sender-tnc"

# A profile for each program, in a folder of its own; the demo files in the gateway's folder.
export XDG_CONFIG_HOME=$work/config
cat >"$work/config/Corvina/corvgate.conf" <<EOF
[CV2]
port=0
callsign=GATE
ssid=0
baudrate=9600
tnc=TAPR

[Devices]
COM1=$work/gate-tnc
EOF
cat >"$work/config/Corvina/corvterm.conf" <<EOF
[Skerry]
port=0
server=GATE
callsign=N0CALL-1
baudrate=3
tnc=0

[Devices]
COM1=$work/term-tnc
EOF
cp demo/services.txt demo/allowed.txt demo/banned.txt "$work/gateway/"

# The gateway, headless. A pause of 300 ms after each frame instead of the 2000 ms of the air.
(cd "$work/gateway" && exec setsid "$bin/corvgate" --headless --http-port "$http_port" --pause 300) \
  </dev/null >/dev/null 2>"$work/gateway.log" &
gate_pid=$!
gateway_ready() { alive "$gate_pid" || fail "the gateway ended at once: $(cat "$work/gateway.log")"; grep -q "station 1: TNC parameter frame consumed" "$work/kisslink.log"; }
wait_for "the gateway's start" 15 gateway_ready
gate_ready=1
say "gateway GATE serving (its journal: $work/gateway.log)"
say "the pause after each frame is 300 ms for the demo; on the air it is 2000 ms"

# Waits (at most 15 s) until the terminal has set up its TNC on the link; the count of set-ups
# seen before it started is $1. Sets $started to 1 when the terminal ended first (its status then
# in $ended_status), to 2 when time ran out. The wait runs with standard error closed, so that
# bash's own note on a program that aborted stays out of the demo's messages; the script's
# standard error stays on fd 4 meanwhile, for a Ctrl-C that comes during the wait.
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

window=0
if [ "$check" -eq 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The terminal's window; when it cannot open (a display named but not reachable, as after
  # "ssh" without a running X server), the terminal runs in line mode instead.
  before=$(terminal_setups)
  setsid "$bin/corvterm" </dev/null >/dev/null 2>"$work/terminal.log" &
  term_pid=$!
  terminal_started "$before"
  case $started in
    0) window=1 term_ready=1 ;;
    1) reason=$(head -n 1 "$work/terminal.log")
       [ -n "$reason" ] || reason="it ended with status $ended_status"
       say "the terminal's window could not open ($reason); the terminal runs here in line mode instead." ;;
    *) fail "the terminal's window did not start within 15 s; see $work/terminal.log." ;;
  esac
fi

if [ "$window" -eq 1 ]; then
  # The first request goes out from a line-mode terminal on the third pty; the window hears the
  # gateway's reply as every station on the channel does.
  mkdir -p "$work/sender/Corvina"
  sed "s|$work/term-tnc|$work/sender-tnc|" "$work/config/Corvina/corvterm.conf" >"$work/sender/Corvina/corvterm.conf"
  sent=0
  printf '%s\n' "$first_request" |
    XDG_CONFIG_HOME=$work/sender timeout 15 "$bin/corvterm" --cli >/dev/null 2>"$work/sender.log" || sent=$?
  if [ "$sent" -eq 0 ]; then
    say "sent a first request for you: $first_request  (the page arrives in the window)"
  else
    reason=$(head -n 1 "$work/sender.log")
    [ -n "$reason" ] || reason="the sending terminal ended with status $sent"
    say "the first request could not be sent ($reason); type $first_request in the window."
  fi
  say "type requests in the window's text box, for example WX://north% or http://127.0.0.1/nets/;"
  say "close the window or press Ctrl-C here to end."
  term_status=0
  wait "$term_pid" || term_status=$?
  term_pid=""
  if [ "$term_status" -eq 0 ]; then say "the window was closed: ending the demo"; else say "the terminal's window ended with status $term_status: ending the demo"; fi
  exit 0
fi

# The terminal in line mode; its input comes from this script.
before=$(terminal_setups)
mkfifo "$work/terminal-input"
if [ "$check" -eq 1 ]; then
  setsid "$bin/corvterm" --cli <"$work/terminal-input" >"$work/terminal.out" 2>"$work/terminal.log" &
else
  setsid "$bin/corvterm" --cli <"$work/terminal-input" &
fi
term_pid=$!
exec 3>"$work/terminal-input"
term_input_open=1
terminal_started "$before"
if [ "$check" -eq 1 ]; then terminal_messages="see $work/terminal.log"; else terminal_messages="see its messages above"; fi
case $started in
  0) term_ready=1 ;;
  1) fail "the terminal ended at once with status $ended_status; $terminal_messages." ;;
  *) fail "the terminal did not start within 15 s; $terminal_messages." ;;
esac

printf '%s\n' "$first_request" >&3
say "sent a first request for you: $first_request"

if [ "$check" -eq 1 ]; then
  page_arrived() { alive "$term_pid" || fail "the terminal ended early; see $work/terminal.log."; grep -qF "$page_text" "$work/terminal.out"; }
  wait_for "the arrival of the demo page's text" 60 page_arrived
  sed 's/^/terminal: /' "$work/terminal.out" >&2
  cleanup
  [ "$term_status" -eq 0 ] || fail "the terminal ended with status $term_status; see $work/terminal.log."
  [ "$gate_status" -eq 0 ] || fail "the gateway ended with status $gate_status; see $work/gateway.log."
  returns=$(grep -c "return frame consumed" "$work/kisslink.log" || true)
  [ "$returns" -eq 2 ] || fail "expected both programs to leave KISS mode, saw $returns return frames; see $work/kisslink.log."
  say "check passed: the page came through, both programs left KISS mode and ended cleanly."
  exit 0
fi

say "type a request and press Enter; Ctrl-C or Ctrl-D ends the demo. Try:"
say "  WX://north%              a service with a parameter"
say "  http://127.0.0.1/nets/   a direct address"
say "  http://www.example.com/  a host the gateway does not allow"
while IFS= read -r line; do
  alive "$term_pid" || fail "the terminal has ended; see the messages above."
  printf '%s\n' "$line" >&3
done
say "end of input: ending the demo"
exit 0
