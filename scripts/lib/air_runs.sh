# The end of an over-the-air bench run, shared by air-bench.sh and lossy-air-bench.sh: every
# channel started (pids in the array `channels`) ended, the web site (`site_pid`) stopped, and the
# run's folder (`work`) removed unless the run failed or `keep` is 1.
# Needs common.sh (say, stop_process).
end_air_runs() {
  local status=$? pid
  trap '' INT TERM
  for pid in "${channels[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${channels[@]}"; do wait "$pid" 2>/dev/null || true; done
  stop_process "${site_pid:-}" 5 TERM
  if [ "$status" -ne 0 ] || [ "$keep" -eq 1 ]; then say "logs are in $work"; else rm -rf "$work"; fi
  exit "$status"
}
