#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo end to end without a person: the web site, the link and the headless gateway as the demo
# starts them, a line-mode terminal sends one request and must show the page's text within 60 s;
# then both programs must end cleanly, out of KISS mode. Runs the programs it is given.
# Usage: robustness/demo_check.sh CORVGATE CORVTERM KISSLINK
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 CORVGATE CORVTERM KISSLINK" >&2; exit 2; }
gate_bin=$(realpath "$1") term_bin=$(realpath "$2") link_bin=$(realpath "$3")
cd "$(dirname "$0")/.."
root=$PWD
say_prefix=demo
source scripts/lib/common.sh
for program in "$gate_bin" "$term_bin" "$link_bin"; do
  [ -x "$program" ] || fail "$program is not a program; build first (scripts/build.sh)."
done
command -v lighttpd >/dev/null || fail "lighttpd is not installed; scripts/deps.sh installs it."

work=$(mktemp -d "${TMPDIR:-/tmp}/corvina-demo.XXXXXX")
source scripts/lib/demo_stack.sh
page_text="Welcome, station. This page came to you over packet radio."

on_exit() {
  local status=$?
  stop_stack
  [ "$status" -eq 0 ] || say "logs are in $work: $(cd "$work" && echo *.log)."
  [ "$status" -ne 0 ] || rm -rf "$work"
  exit "$status"
}
trap on_exit EXIT
trap 'exit 1' INT TERM HUP

start_stack
start_line_terminal >"$work/terminal.out" 2>"$work/terminal.log"
case $started in
  0) term_ready=1 ;;
  1) fail "the terminal ended at once with status $ended_status; see $work/terminal.log." ;;
  *) fail "the terminal did not start within 15 s; see $work/terminal.log." ;;
esac

printf '%s\n' "$first_request" >&3
say "sent a request: $first_request"
page_arrived() { alive "$term_pid" || fail "the terminal ended early; see $work/terminal.log."; grep -qF "$page_text" "$work/terminal.out"; }
wait_for "the arrival of the demo page's text" 60 page_arrived
sed 's/^/terminal: /' "$work/terminal.out" >&2
stop_stack
[ "$term_status" -eq 0 ] || fail "the terminal ended with status $term_status; see $work/terminal.log."
[ "$gate_status" -eq 0 ] || fail "the gateway ended with status $gate_status; see $work/gateway.log."
returns=$(grep -c "return frame consumed" "$work/kisslink.log" || true)
[ "$returns" -eq 2 ] || fail "expected both programs to leave KISS mode, saw $returns return frames; see $work/kisslink.log."
say "check passed: the page came through, both programs left KISS mode and ended cleanly."
