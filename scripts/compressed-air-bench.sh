#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compressed replies measured on the air: two software modems (direwolf) on one simulated channel
# at 1200 bit/s, the headless gateway (--compress, readable text, air pacing) on one and the
# line-mode terminal (air pacing) on the other. Five of the documentation pages the compression
# figures use are requested plain, then compressed (the terminal with --compress); the listener at
# the terminal's modem times each reply from its first frame to its Ctrl-Z. Prints one Markdown
# table: page -> frames and seconds plain and compressed, and the share; and whether the terminal
# showed the same lines both times. Takes about 10 minutes.
# Usage: scripts/compressed-air-bench.sh [--programs DIR] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
say_prefix=compressed-air-bench
source scripts/lib/common.sh
source scripts/lib/bench_options.sh

programs="" keep=0 kiss_params="" ber=""
read_bench_options "--programs --keep" "$@"
source scripts/lib/air_runs.sh
start_air_runs corvina-compressed-air
"$gate_bin" --help | grep -q -- '--compress' || fail "this corvgate has no --compress."

rate=1200
air=(--pace air --air-rate "$rate")
pages=(base-passwd/users-and-groups.html lzop/lzop.html libxslt1-dev/html/tutorial/libxslttutorial.html
       w3m/FAQ.html libffi8/html/Arrays-Unions-Enums.html)
mkdir -p "$work/site"
for i in "${!pages[@]}"; do
  page=/usr/share/doc/${pages[$i]}
  grep -qx "$page" bench/doc_pages.txt || fail "$page is not one of bench/doc_pages.txt."
  [ -f "$page" ] || fail "$page is not on this machine."
  cp "$page" "$work/site/p$i.html"
done
serve_folder "$work/site"

stop_air_terminal() {
  exec 3>&-
  term_input_open=0
  stop_process "$term_pid" 10 0
  rm -f "$dir/terminal-input"
}

measure() {
  dir=$work/channel
  mkdir -p "$dir"
  source scripts/lib/air_stack.sh
  trap stop_air_stack EXIT
  trap 'exit 1' TERM
  start_channel "$rate"
  write_air_profiles
  start_air_gateway "${air[@]}" --compress --text readable
  local kind i
  for kind in plain compressed; do
    if [ "$kind" = plain ]; then start_air_terminal "${air[@]}"; else start_air_terminal "${air[@]}" --compress; fi
    for i in "${!pages[@]}"; do
      say "$kind: ${pages[$i]}"
      echo "$kind $i $(measure_reply "$kind-$i" "http://127.0.0.1/p$i.html")" >>"$dir/results"
    done
    stop_air_terminal
    mv "$dir/terminal.out" "$dir/$kind.lines"
  done
  # The lines shown, the OK lines' mark taken off, must be the same both times.
  sed 's/ \[compressed: deflate, dictionary [^]]*\]$//' "$dir/compressed.lines" >"$dir/compressed.unmarked"
  if cmp -s "$dir/plain.lines" "$dir/compressed.unmarked"; then echo same >"$dir/shown"; else echo different >"$dir/shown"; fi
}

(measure) &
channels+=($!)
wait "${channels[0]}" || fail "the channel failed; see its logs."
channels=()

awk -v shown="$(cat "$work/channel/shown")" -v list="${pages[*]}" '
  BEGIN { n = split(list, names, " ") }
  { frames[$1, $2] = $3; seconds[$1, $2] = $5; state[$1, $2] = $7 }
  END {
    print "| Page | Frames plain / compressed | Seconds plain | Seconds compressed | Share |"
    print "|---|---|---|---|---|"
    for (i = 0; i < n; ++i) {
      note = state["plain", i] == "complete" && state["compressed", i] == "complete" ? "" : " (" state["plain", i] ", " state["compressed", i] ")"
      printf "| %s | %s / %s%s | %.1f | %.1f | %.1f %% |\n", names[i + 1], frames["plain", i], frames["compressed", i], note,
             seconds["plain", i], seconds["compressed", i], (seconds["plain", i] > 0 ? 100 * seconds["compressed", i] / seconds["plain", i] : 0)
      tp += seconds["plain", i]; tc += seconds["compressed", i]
    }
    printf "| total | | %.1f | %.1f | %.1f %% |\n\nThe lines the terminal showed, plain and compressed: %s.\n", tp, tc, (tp > 0 ? 100 * tc / tp : 0), shown
  }' "$work/channel/results"
