# SPDX-License-Identifier: GPL-3.0-or-later
# The start and end of an over-the-air bench run, shared by air-bench.sh and lossy-air-bench.sh.
# Needs common.sh (say, fail, stop_process, build_showing_errors) and `root`, `programs`, `keep`.

# Checks the tools, builds, names the programs measured (airlink from the build, corvgate and
# corvterm from `programs`, default build/bin) and makes the run's folder `work`, which
# end_air_runs removes once the run is over.
start_air_runs() {  # folder name
  command -v direwolf >/dev/null || fail "direwolf is not installed; install the Debian package direwolf."
  command -v lighttpd >/dev/null || fail "lighttpd is not installed; run scripts/deps.sh."
  build_showing_errors build || exit 1
  bin=$root/build/bin
  programs=${programs:-$bin}
  airlink=$bin/airlink gate_bin=$programs/corvgate term_bin=$programs/corvterm
  local program
  for program in "$airlink" "$gate_bin" "$term_bin"; do
    [ -x "$program" ] || fail "there is no program $program; build it first."
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  channels=()
  trap end_air_runs EXIT
  trap 'exit 1' INT TERM
}

# Every channel started (pids in the array `channels`) ended, the web site (`site_pid`) stopped,
# and the run's folder (`work`) removed unless the run failed or `keep` is 1.
end_air_runs() {
  local status=$? pid
  trap '' INT TERM
  for pid in "${channels[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${channels[@]}"; do wait "$pid" 2>/dev/null || true; done
  stop_process "${site_pid:-}" 5 TERM
  if [ "$status" -ne 0 ] || [ "$keep" -eq 1 ]; then say "logs are in $work"; else rm -rf "$work"; fi
  exit "$status"
}
