#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole system on one machine: a web site on loopback, a headless gateway and a terminal joined
# by a virtual radio link. Usage: scripts/demo.sh [--check]
#   --check  for CI: line mode, one request, wait (at most 60 s) for the page text, then end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
say_prefix=demo
source scripts/lib/common.sh

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  -h|--help) sed -n '3,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "demo.sh: unknown option $1; run scripts/demo.sh or scripts/demo.sh --check." >&2; exit 2 ;;
esac

scripts/deps.sh
say "building (the first time takes a few minutes)"
build_showing_errors build || exit 1
bin=$root/build/bin
for program in corvgate corvterm kisslink; do
  [ -x "$bin/$program" ] || fail "the build did not leave $bin/$program; run scripts/build.sh and read its errors."
done
# The check is also a test of the build (ctest runs it); here it runs on the build just made.
[ "$check" -eq 0 ] || exec robustness/demo_check.sh "$bin/corvgate" "$bin/corvterm" "$bin/kisslink"

gate_bin=$bin/corvgate term_bin=$bin/corvterm link_bin=$bin/kisslink
work=$(mktemp -d "${TMPDIR:-/tmp}/corvina-demo.XXXXXX")
source scripts/lib/demo_stack.sh

on_exit() {
  local status=$?
  [ "$stderr_on_4" -eq 0 ] || exec 2>&4
  stop_stack
  if [ "$status" -eq 0 ] && [ "$gate_ready" -eq 1 ]; then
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
  [ "$status" -eq 0 ] || say "logs are in $work: $(cd "$work" && echo *.log)."
  [ "$status" -ne 0 ] || rm -rf "$work"
  exit "$status"
}
trap on_exit EXIT
# A hang-up (the console closed) ends the demo as Ctrl-C does.
trap '[ "$stderr_on_4" -eq 0 ] || exec 2>&4; printf "\n" >&2 2>/dev/null || true; say "ending the demo"; exit 0' INT TERM HUP

start_stack
say "the pause after each frame is 300 ms for the demo; on the air it is 2000 ms"

window=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The terminal's window; when it cannot open (a display named but not reachable, as after
  # "ssh" without a running X server), the terminal runs in line mode instead.
  before=$(terminal_setups)
  setsid "$term_bin" </dev/null >/dev/null 2>"$work/terminal.log" &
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
  sender=$(profile_folder "$work/sender")
  sed "s|$work/term-tnc|$work/sender-tnc|" "$work/config/Corvina/corvterm.conf" >"$sender/corvterm.conf"
  sent=0
  printf '%s\n' "$first_request" |
    XDG_CONFIG_HOME=$work/sender timeout 15 "$term_bin" --cli >/dev/null 2>"$work/sender.log" || sent=$?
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

# The terminal in line mode; its input comes from this script, its messages come here.
start_line_terminal
case $started in
  0) term_ready=1 ;;
  1) fail "the terminal ended at once with status $ended_status; see its messages above." ;;
  *) fail "the terminal did not start within 15 s; see its messages above." ;;
esac

printf '%s\n' "$first_request" >&3
say "sent a first request for you: $first_request"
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
