#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The relay's pacing measured on the air: two software modems (direwolf) joined by a simulated
# channel, the headless gateway on one, the line-mode terminal on the other. Prints one Markdown
# table: pacing x bit rate x page -> text bytes a second at the far modem, % of 20 frames written back
# to back in the same run, % of the fixed pause. Takes about 13 minutes (23 with air pacing), the
# bit rates side by side. With air pacing it also stops the gateway mid-relay and times how long
# the channel still carries its frames.
# Usage: scripts/air-bench.sh [--rates "300 1200 9600"] [--pages "3k 16k"] [--ber RATE]
#                             [--kiss "KEY=VALUE ..."] [--air-queue "1 2 4"] [--no-fixed]
#                             [--path fifo|card] [--look-ahead SECONDS] [--busy SECONDS]
#                             [--programs DIR] [--keep]
#   --ber RATE      bit errors at both receivers (direwolf -e), e.g. 1e-4
#   --kiss LIST     KISS parameters both programs set on their modem, profile keys in 10 ms units,
#                   e.g. "txDelay=10 txTail=1" (otherwise direwolf's own: TXDELAY 300 ms, TX tail 100 ms)
#   --air-queue L   one air row (and stop) for each bound in seconds (otherwise the default bound)
#   --no-fixed      leave out the fixed pause's rows
#   --path P        fifo (default): the modems' audio through a FIFO read as it comes; card: a FIFO
#                   of one page read as the air plays it, about as deep as a sound card
#   --look-ahead S  the programs' airLookAhead key (otherwise its default)
#   --busy S        another station sends a frame every S seconds during the air rows
#   --programs DIR  measure the corvgate and corvterm in DIR (another build) instead of build/bin
#   --keep          keep the logs (otherwise kept only when something failed)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
say_prefix=air-bench
source scripts/lib/common.sh
source scripts/lib/bench_options.sh

rates="300 1200 9600" pages="3k 16k" ber="" kiss_params="" programs="" keep=0
bounds="" fixed=1 shallow="" look_ahead="" busy=""
bench_own_option() {
  case $1 in
    --rates) rates=${2:?--rates needs a list such as "1200 9600"}; bench_took=2 ;;
    --pages) pages=${2:?--pages needs a list such as "3k 16k"}; bench_took=2 ;;
    --ber) ber=${2:?--ber needs a bit error rate such as 1e-4}; bench_took=2 ;;
    --kiss) kiss_params=${2:?--kiss needs a list such as "txDelay=10 txTail=1"}; bench_took=2 ;;
    --air-queue) bounds=${2:?--air-queue needs a list of seconds such as "2 4 8"}; bench_took=2 ;;
    --no-fixed) fixed=0; bench_took=1 ;;
    --look-ahead) look_ahead=${2:?--look-ahead needs seconds such as 0.25}; bench_took=2 ;;
    --busy) busy=${2:?--busy needs seconds between the other station frames}; bench_took=2 ;;
  esac
}
read_bench_options "--path --programs --keep" "$@"
source scripts/lib/air_runs.sh
start_air_runs corvina-air
pacings=""
[ "$fixed" -eq 0 ] || pacings="fixed"
if "$gate_bin" --help | grep -q -- '--pace'; then
  for bound in ${bounds:-default}; do pacings+=" air-$bound"; done
fi

# Pages whose text is 3 KB and 16 KB: 64-byte lines (63 characters and the CR each line break
# becomes).
mkdir -p "$work/site"
for page in $pages; do
  case $page in
    3k) lines=48 ;;
    16k) lines=256 ;;
    *) fail "no page $page; use 3k or 16k." ;;
  esac
  { echo "<HTML><BODY>"
    for n in $(seq 1 "$lines"); do printf 'Line %03d of the bench page, the same length as every line here.\n' "$n"; done
    echo "</BODY></HTML>"; } >"$work/site/$page.html"
done
serve_folder "$work/site"
stop_page=${pages##* }

# The gateway's options for a pacing: fixed, air-default or air-SECONDS.
pacing_options() {  # pacing, bit rate
  case $1 in
    fixed) ;;
    air-default) echo --pace air --air-rate "$2" ;;
    air-*) echo --pace air --air-rate "$2" --air-queue "${1#air-}" ;;
  esac
}

# One channel at one bit rate, all its measurements; each result line goes to $dir/results:
# PACING RATE PAGE FRAMES TEXT_BYTES SECONDS BYTES_PER_SECOND STATE FRAMES_PER_TRANSMISSION, and for
# each air pacing a stop line: stop-PACING RATE PAGE FRAMES_AFTER SECONDS.
measure_channel() {  # bit rate
  local rate=$1 pacing page
  dir=$work/r$rate
  mkdir -p "$dir"
  source scripts/lib/air_stack.sh
  trap stop_air_stack EXIT
  trap 'exit 1' TERM
  start_channel "$rate"
  write_air_profiles
  say "$rate bit/s: 20 frames back to back"
  echo "back-to-back $rate - $(measure_back_to_back) $(frames_per_transmission "$dir/back-to-back.arrivals")" \
    >>"$dir/results"
  start_air_terminal
  for pacing in $pacings; do
    # shellcheck disable=SC2046
    start_air_gateway $(pacing_options "$pacing" "$rate")
    [ -z "$busy" ] || [ "$pacing" = fixed ] || start_other_station "$busy"
    for page in $pages; do
      say "$rate bit/s: $pacing pacing, $page page"
      echo "$pacing $rate $page $(measure_reply "$pacing-$page" "http://127.0.0.1/$page.html")" \
        "$(frames_per_transmission "$dir/$pacing-$page.arrivals")" >>"$dir/results"
    done
    stop_air_gateway
    if [ "$pacing" != fixed ]; then
      # Stopped once the OK line and 4 text frames have arrived; quiet for longer than a frame takes.
      # shellcheck disable=SC2046
      start_air_gateway $(pacing_options "$pacing" "$rate")
      say "$rate bit/s: a stop during a relay of the $stop_page page, $pacing pacing"
      echo "stop-$pacing $rate $stop_page $(measure_stop "stop-$pacing-$stop_page" "http://127.0.0.1/$stop_page.html" 5 \
        "$([ "$rate" -le 300 ] && echo 20 || echo 8)")" >>"$dir/results"
      stop_air_gateway
    fi
    stop_other_station
  done
}

say "measuring at $rates bit/s side by side (logs in $work)"
for rate in $rates; do
  (measure_channel "$rate") &
  channels+=($!)
done
failed=0
for pid in "${channels[@]}"; do wait "$pid" || failed=1; done
channels=()
[ "$failed" -eq 0 ] || fail "a channel failed; see its logs."

for rate in $rates; do cat "$work/r$rate/results"; done >"$work/results"
awk -v pacings="$pacings" '
  function pct(a, b) { return b > 0 ? sprintf("%.0f %%", 100 * a / b) : "-" }
  $1 ~ /^stop/ { stops[++nstops] = $0; next }
  { row[++nrows] = $0 }
  $1 == "back-to-back" { b2b[$2] = $7; frameTime[$2] = $6 / ($4 - 1) }
  $1 == "fixed" { fixed[$2 " " $3] = $7 }
  function name(p) {
    if (p == "back-to-back") return "back to back (20 frames)"
    if (p == "fixed") return "fixed 2000 ms pause"
    if (p == "air-default") return "air, default bound"
    sub(/^air-/, "", p); return "air, bound " p " s"
  }
  END {
    print "| Pacing | Bit rate | Page | Frames | Text B/s | % of back to back | % of fixed pause | Frames a transmission |"
    print "|---|---|---|---|---|---|---|---|"
    for (i = 1; i <= nrows; ++i) {
      split(row[i], f, " ")
      frames = f[4] (f[8] == "complete" ? "" : " (" f[8] ")")
      vsFixed = f[1] == "back-to-back" || !((f[2] " " f[3]) in fixed) ? "-" : pct(f[7], fixed[f[2] " " f[3]])
      printf "| %s | %s | %s | %s | %.1f | %s | %s | %s |\n", name(f[1]), f[2], f[3], frames, f[7], pct(f[7], b2b[f[2]]), vsFixed, f[9]
    }
    if (pacings !~ /air/) print "| air (--pace air) | - | - | not run: this corvgate has no --pace air | - | - | - | - |"
    if (nstops == 0) exit
    print ""
    print "| Stop during an air-paced relay | Bit rate | Page | Frames after the stop | Signal to last frame | One frame'"'"'s air time |"
    print "|---|---|---|---|---|---|"
    for (i = 1; i <= nstops; ++i) {
      split(stops[i], f, " ")
      p = f[1]; sub(/^stop-/, "", p)
      printf "| SIGTERM after frame 5, %s | %s | %s | %s | %s s | %.2f s |\n", name(p), f[2], f[3], f[4], f[5], frameTime[f[2]]
    }
  }' "$work/results"
