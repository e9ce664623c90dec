#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How far ahead of the air the bench's modem prepares its audio, on either audio path: a full
# frame, then a second one some milliseconds later; the second joins the first's transmission
# (gap about one frame) only when it reached the modem at least the look-ahead before the first
# frame's end. Prints one line per delay: the margin before the first frame's arrival and the gap.
# Usage: scripts/air-lookahead.sh [--rate 1200] [--path fifo|card] [--delays-ms "0 500 1000"] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
say_prefix=air-lookahead
source scripts/lib/common.sh
source scripts/lib/bench_options.sh
rate=1200 shallow="" delays="" programs="" keep=0
bench_own_option() {
  case $1 in
    --rate) rate=${2:?--rate needs a bit rate}; bench_took=2 ;;
    --delays-ms) delays=${2:?--delays-ms needs a list}; bench_took=2 ;;
  esac
}
read_bench_options "--path --keep" "$@"
source scripts/lib/air_runs.sh
start_air_runs corvina-lookahead
dir=$work/r$rate
mkdir -p "$dir"
source scripts/lib/air_stack.sh
trap 'stop_air_stack; end_air_runs' EXIT
start_channel "$rate"
if [ -z "$delays" ]; then
  case $rate in 9600) delays="0 50 100 150 200 250 300 400 500" ;; *) delays="0 250 500 750 1000 1250 1500 1750 2000" ;; esac
fi
"$airlink" probe --kiss "$a_kiss" --hear "$b_kiss" --delays-ms "$delays"
