#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole pages over a lossy channel, measured on two software modems (direwolf) at 1200 bit/s with
# air pacing on both programs: N requests for the 3 KB page from the line-mode terminal, each run on
# a channel of its own, side by side. Prints one Markdown table: run -> replies whole (the lines
# shown equal the lossless plain run's), air time of both modems, frames the gateway sent, full
# frames lost (p), whether the extra air stays within p/(1-p) + 5 % of the lossless run's, the
# frames modem B handed on altered, and whether the last request asked once more at once was
# answered whole. Takes about 20 minutes.
# Usage: scripts/lossy-air-bench.sh [--ber RATE] [--requests N] [--lossy-runs N] [--fix-bits-runs N]
#                                   [--fix-bits-ber RATE] [--repair-only] [--at-once N] [--programs DIR] [--keep]
#   --ber RATE       bit errors at both receivers of the lossy runs (direwolf -e); default 6e-4, where about a tenth
#                    of full frames is lost
#   --requests N     requests in each run (default 20)
#   --lossy-runs N   runs of each lossy kind (default 1), to see how much they vary
#   --fix-bits-runs N  as many repaired lossy runs more with the modems at FIX_BITS 1, their shipped
#                    default (the others run at 0), at --fix-bits-ber RATE (default 1.15e-3, where
#                    about a tenth of full frames is lost with that setting)
#   --repair-only    of the lossy and numbered kinds, only the runs with repair
#   --at-once N      at most N channels at a time (default: all at once)
#   --programs DIR   measure the corvgate and corvterm in DIR (another build) instead of build/bin
#   --keep           keep the logs (otherwise kept only when something failed)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
say_prefix=lossy-air-bench
source scripts/lib/common.sh
source scripts/lib/bench_options.sh

lossy_ber=6e-4 fix_bits_ber=1.15e-3 requests=20 lossy_runs=1 fix_bits_runs=0 repair_only=0 at_once=0 programs="" keep=0
bench_own_option() {
  case $1 in
    --ber) lossy_ber=${2:?--ber needs a bit error rate such as 2e-4}; bench_took=2 ;;
    --requests) requests=${2:?--requests needs a number}; bench_took=2 ;;
    --lossy-runs) lossy_runs=${2:?--lossy-runs needs a number}; bench_took=2 ;;
    --fix-bits-runs) fix_bits_runs=${2:?--fix-bits-runs needs a number}; bench_took=2 ;;
    --fix-bits-ber) fix_bits_ber=${2:?--fix-bits-ber needs a bit error rate}; bench_took=2 ;;
    --repair-only) repair_only=1; bench_took=1 ;;
    --at-once) at_once=${2:?--at-once needs a number}; bench_took=2 ;;
  esac
}
read_bench_options "--programs --keep" "$@"
source scripts/lib/air_runs.sh
start_air_runs corvina-lossy-air
"$term_bin" --help | grep -q -- '--repair' || fail "this corvterm has no --repair."

rate=1200
air=(--pace air --air-rate "$rate")

# The 3 KB page of the air bench: 48 lines of 64 bytes, the last one known, so a reply's end shows.
mkdir -p "$work/site"
{ echo "<HTML><BODY>"
  for n in $(seq 1 48); do printf 'Line %03d of the bench page, the same length as every line here.\n' "$n"; done
  echo "</BODY></HTML>"; } >"$work/site/3k.html"
last_line="Line 048 of the bench page"
serve_folder "$work/site"

now() { date +%s.%N; }
# True once $2 seconds have passed since the time $1 (seconds since the epoch).
passed_since() { awk -v now="$(now)" -v since="$1" -v seconds="$2" 'BEGIN { exit !(now > since + seconds) }'; }

transmissions() { grep -c '^keyed' "$dir/channel.log" || true; }
transmissions_since() { [ "$(transmissions)" -gt "$1" ]; }

# Nobody on the air, and no transmission has ended for $1 s.
channel_quiet_for() {  # seconds
  local log=$dir/channel.log keyed played
  keyed=$(grep -c '^keyed' "$log" || true) played=$(grep -c '^played' "$log" || true)
  [ "$keyed" -eq "$played" ] && passed_since "$(date -r "$log" +%s.%N)" "$1"
}

# The terminal is done with a request once the channel has stayed quiet longer than any of its
# waits: with repair, one frame's time and 12 s before a request or ask is sent again, even once
# the reply's last line is shown (an ask for the Ctrl-Z may be lost); without, it waits for
# nothing. Then the lines it showed since $1 go to $2.
wait_for_reply() {  # offset in terminal.out, reply file, repairing (0 or 1), transmissions before
  local from=$1 out=$2 tail_quiet any_quiet
  if [ "$3" -eq 1 ]; then tail_quiet=17 any_quiet=17; else tail_quiet=3 any_quiet=10; fi
  # The request itself must be on the air before the channel's quiet counts.
  wait_for "$name: request $request on the air" 10 transmissions_since "$4"
  for _ in $(seq 1 3000); do
    tail -c +"$((from + 1))" "$dir/terminal.out" >"$out"
    if grep -qs -e "$last_line" -e '^\[lost' "$out"; then
      channel_quiet_for "$tail_quiet" && return 0
    else
      channel_quiet_for "$any_quiet" && return 0
    fi
    sleep 0.2
  done
  fail "$name: request $request had no end within 10 minutes; see $dir."
}

# Frames the gateway sent (modem A's log), and its full frames (255 information bytes) sent and
# heard by modem B as they were sent, and the frames modem B handed on that the gateway never sent
# (source, destination or text altered on the way; modem B hears no one else). A full frame handed
# on altered failed its FCS on the way, as a lost one did, and is counted lost. Direwolf writes a
# CR and some other bytes as <0xHH>.
frame_counts() {
  local full='{ s = $0; sub(/^[^:]*:/, "", s); gsub(/<0x[0-9a-f][0-9a-f]>/, "_", s); if (length(s) == 255) ++n } END { print n + 0 }'
  grep '^\[0L\] GATE>' "$dir/a/direwolf.log" | sed 's/^[^]]*] //' | sort -u >"$dir/sent-frames"
  echo "$(grep -c '^\[0L\] GATE>' "$dir/a/direwolf.log" || true)" \
       "$(grep '^\[0L\] GATE>' "$dir/a/direwolf.log" | awk "$full")" \
       "$(grep -E '^\[0(\.[0-9]+)?\] GATE>' "$dir/b/direwolf.log" | sed 's/^[^]]*] //' |
            grep -xF -f "$dir/sent-frames" | awk "$full")" \
       "$(grep -E '^\[0(\.[0-9]+)?\] ' "$dir/b/direwolf.log" | sed 's/^[^]]*] //' |
            grep -cvxF -f "$dir/sent-frames" || true)"
}

# One run on a channel of its own: its replies to $dir/reply.N, its figures to $dir/result:
# AIR_SECONDS FRAMES_SENT FULL_FRAMES_SENT FULL_FRAMES_HEARD.
measure_run() {  # name, bit error rate (empty: none), repair (0 or 1)
  local name=$1 repair=$3 gate_options=() term_options=() from keyed
  ber=$2
  case $name in *-fix1-*) fix_bits=1 ;; *) fix_bits=0 ;; esac
  dir=$work/$name
  mkdir -p "$dir"
  source scripts/lib/air_stack.sh
  trap stop_air_stack EXIT
  trap 'exit 1' TERM
  start_channel "$rate"
  write_air_profiles
  if [ "$repair" -eq 1 ]; then gate_options=(--number-pieces) term_options=(--repair); fi
  [ "$name" != lossless-numbered ] || gate_options=(--number-pieces)
  start_air_gateway "${air[@]}" "${gate_options[@]}"
  : >"$dir/terminal.out"
  start_air_terminal "${air[@]}" "${term_options[@]}"
  for request in $(seq 1 "$requests"); do
    from=$(stat -c %s "$dir/terminal.out") keyed=$(transmissions)
    # Each request its own address, so that each reply is told from the others.
    printf 'http://127.0.0.1/3k.html?%s\n' "$request" >&3
    wait_for_reply "$from" "$dir/reply.$request" "$repair" "$keyed"
  done
  # The last request once more at once, as a user asking for the same page twice in a row.
  request=again from=$(stat -c %s "$dir/terminal.out") keyed=$(transmissions)
  printf 'http://127.0.0.1/3k.html?%s\n' "$requests" >&3
  wait_for_reply "$from" "$dir/reply.again" "$repair" "$keyed"
  stop_air_stack
  echo "$(awk '$1 == "played" { t[$2] = $3 } END { printf "%.1f", t[1] + t[2] }' "$dir/channel.log") $(frame_counts)" >"$dir/result"
}

if [ "$repair_only" -eq 1 ]; then runs="lossless-plain"; else runs="lossless-plain lossless-numbered lossless-repair"; fi
for n in $(seq 1 "$lossy_runs"); do
  [ "$repair_only" -eq 1 ] || runs+=" lossy-plain-$n"
  runs+=" lossy-repair-$n"
done
for n in $(seq 1 "$fix_bits_runs"); do runs+=" lossy-repair-fix1-$n"; done
say "$requests requests in each of: $runs, ${at_once/#0/all} at a time (logs in $work)"
failed=0
for name in $runs; do
  # At most at_once channels at a time: the next starts when the oldest has ended.
  if [ "$at_once" -gt 0 ] && [ "${#channels[@]}" -ge "$at_once" ]; then
    wait "${channels[0]}" || failed=1
    channels=("${channels[@]:1}")
  fi
  case $name in
    lossless-plain|lossless-numbered) (measure_run "$name" "" 0) & ;;
    lossless-repair) (measure_run "$name" "" 1) & ;;
    lossy-plain-*) (measure_run "$name" "$lossy_ber" 0) & ;;
    lossy-repair-fix1-*) (measure_run "$name" "$fix_bits_ber" 1) & ;;
    lossy-repair-*) (measure_run "$name" "$lossy_ber" 1) & ;;
  esac
  channels+=($!)
done
for pid in "${channels[@]}"; do wait "$pid" || failed=1; done
channels=()
[ "$failed" -eq 0 ] || fail "a run failed; see its logs."

reference=$work/lossless-plain
grep -qs "$last_line" "$reference/reply.1" || fail "the lossless run's first reply has no last line; see $reference."
reference_air=$(cut -d' ' -f1 "$reference/result")
echo "| Run | Whole | Air time | vs lossless plain | Within p/(1-p) + 5 % | Frames sent by the gateway | Full frames lost (p) | Altered frames heard | Asked again at once |"
echo "|---|---|---|---|---|---|---|---|---|"
for name in $runs; do
  whole=0
  for request in $(seq 1 "$requests"); do
    cmp -s "$reference/reply.$request" "$work/$name/reply.$request" && whole=$((whole + 1))
  done
  read -r air_time sent sent_full heard_full altered <"$work/$name/result"
  again=no
  cmp -s "$reference/reply.$requests" "$work/$name/reply.again" && again=whole
  case $name in
    lossless-plain) label="lossless, plain programs" ;;
    lossless-numbered) label="lossless, --number-pieces, terminal without repair" ;;
    lossless-repair) label="lossless, --number-pieces and --repair" ;;
    lossy-plain-*) label="-e $lossy_ber, plain programs" ;;
    lossy-repair-fix1-*) label="-e $fix_bits_ber, FIX_BITS 1, --number-pieces and --repair" ;;
    lossy-repair-*) label="-e $lossy_ber, --number-pieces and --repair" ;;
  esac
  [ "$lossy_runs" -eq 1 ] || case $name in lossy-*) label+=", run ${name##*-}" ;; esac
  awk -v label="$label" -v whole="$whole" -v n="$requests" -v air="$air_time" -v ref="$reference_air" \
      -v sent="$sent" -v full="$sent_full" -v heard="$heard_full" -v altered="$altered" -v again="$again" 'BEGIN {
    lost = full - heard
    p = full > 0 ? lost / full : 0
    extra = 100 * (air - ref) / ref
    bound = 100 * p / (1 - p) + 5
    printf "| %s | %d of %d | %.1f s | %+.1f %% | %s (%.1f %%) | %d | %d of %d (%.1f %%) | %d | %s |\n", label, whole, n,
           air, extra, (extra <= bound ? "yes" : "no"), bound, sent, lost, full, 100 * p, altered, again
  }'
done
