#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Release with the benchmarks, runs them and the two programs, and prints one table of this
# machine's figures: frame build and decode, extraction plus cut of a 64 KiB page, CPU per request,
# idle CPU of both programs with a port and without, resident memory idle and relaying a 64 KiB
# page, and the air-time efficiency of the relay at 1200 and 9600 bit/s.
# Usage: scripts/bench.sh [IDLE_SECONDS]   (default 10; the build's output goes to standard error)
set -euo pipefail
cd "$(dirname "$0")/.."
idle=${1:-10}
dir=build-bench

scripts/deps.sh >&2
BUILD_TYPE=Release scripts/build.sh "$dir" -DCORVINA_BUILD_BENCH=ON -DCORVINA_BUILD_TESTS=OFF -DCORVINA_SANITIZE= >&2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# name, cpu time with its unit, bytes per second and frames per request of every run, one a line.
bench_lines() {  # json file
  awk '
    /"name":/            { gsub(/[",]/, "", $2); name = $2 }
    /"run_type":/        { }
    /"cpu_time":/        { gsub(/,/, "", $2); cpu = $2 }
    /"time_unit":/       { gsub(/[",]/, "", $2); unit = $2 }
    /"bytes_per_second":/ { gsub(/,/, "", $2); bps = $2 }
    /"frames\/request":/ { gsub(/,/, "", $2); frames = $2 }
    /^    }/             { if (name != "") print name, cpu, unit, (bps == "" ? "-" : bps), (frames == "" ? "-" : frames);
                           name = ""; cpu = ""; unit = ""; bps = ""; frames = "" }
  ' "$1"
}

echo "Running the codec and request service benchmarks..." >&2
"$dir/bin/radio_bench" --benchmark_out="$out/radio.json" --benchmark_out_format=json >/dev/null
"$dir/bin/gateway_bench" --benchmark_out="$out/gateway.json" --benchmark_out_format=json >/dev/null
bench_lines "$out/radio.json" >"$out/lines"
"$dir/bin/terminal_bench" --benchmark_out="$out/terminal.json" --benchmark_out_format=json >/dev/null
bench_lines "$out/gateway.json" >>"$out/lines"
bench_lines "$out/terminal.json" >>"$out/lines"

echo "Running the programs (about $((idle + 12)) s)..." >&2
"$dir/bin/programs_bench" "$idle" >"$out/programs"

cpu_model=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
echo "Corvina $(git describe --always --dirty 2>/dev/null || echo '?'), $(date -u '+%Y-%m-%d %H:%M UTC'), ${cpu_model:-unknown CPU}, $(nproc) cores, Linux $(uname -r), Release build"
echo
echo "| Figure | This machine | How |"
echo "|---|---|---|"
awk '
  function mbs(bps) { return sprintf("%.1f MB/s", bps / 1e6) }
  function time_of(cpu, unit) {
    ns = cpu * (unit == "us" ? 1e3 : unit == "ms" ? 1e6 : unit == "s" ? 1e9 : 1);
    return ns >= 1e6 ? sprintf("%.2f ms", ns / 1e6) : sprintf("%.0f us", ns / 1e3)
  }
  $1 == "BM_SendRelayText" {
    print "| Frame build (relay writer, 64 KiB text into KISS frames) | " mbs($4) " | radio_bench BM_SendRelayText, text bytes in |" }
  $1 == "BM_ReadUiFrameTakeOne" {
    print "| Frame decode, gateway rule (readUiFrame, TakeOne) | " mbs($4) " | radio_bench, line bytes in |" }
  $1 == "BM_ReadUiFrameSkipToZero" {
    print "| Frame decode, terminal rule (readUiFrame, SkipToZero) | " mbs($4) " | radio_bench, line bytes in |" }
  $1 ~ /^BM_ReadUiFrameFromPty/ {
    print "| Frame decode through a real pty (TncPort, TakeOne) | " mbs($4) " | radio_bench BM_ReadUiFrameFromPty, line bytes in, wall time |" }
  $1 == "BM_LineCutterPage" {
    print "| Line cutter, a 64 KiB page in 255-byte frames | " mbs($4) " | terminal_bench BM_LineCutterPage, text bytes in |" }
  $1 == "BM_ReceivedListAppendFrame" {
    print "| The window list taking one frame (3.5 lines) and painting it | " time_of($2, $3) " CPU a frame | terminal_bench, offscreen, process CPU |" }
  $1 == "BM_ExtractAndCutFullPage" {
    print "| Extraction plus marker cut of a 64 KiB page | " time_of($2, $3) " a page (" mbs($4) ") | gateway_bench BM_ExtractAndCutFullPage |" }
  $1 ~ /^BM_ServeOneRequest\// {
    split($1, p, "/");
    print "| CPU per request, " p[2] "-byte page, pauses and waiting apart | " time_of($2, $3) " | gateway_bench: worker thread CPU, frame in to last frame out over loopback, " int($5) " frames |" }
' "$out/lines"
cat "$out/programs"
"$dir/bin/frame_cost_bench"

# Air time: the relay sends 255 text bytes a frame and pauses 2000 ms after each. A full frame is
# FEND, command, 16 header bytes, 255 bytes, FEND (274 bytes, 10 bits each at 8N1) on the serial line
# to the TNC, and flag, 16 header bytes, 255 bytes, 2 FCS bytes, flag (275 bytes, 8 bits each; bit
# stuffing and the TNC's key-up delay not counted) on the air.
awk '
  BEGIN {
    pace = 255 / 2.0;
    printf "| Relay pacing: 255 text bytes a frame, 2000 ms pause after each | %.1f text bytes/s | a 64 KiB text: 257 frames, %.1f min of pauses |\n", pace, 257 * 2.0 / 60;
    split("1200 9600", speeds, " ");
    for (i = 1; i <= 2; ++i) {
      bps = speeds[i];
      air = 255 / (275 * 8 / bps);
      serial = 255 / (274 * 10 / bps);
      printf "| Air-time efficiency at %d bit/s | pacing is %.0f %% of the air limit (%.1f text bytes/s) | AX.25 UI frame 275 bytes = %d bits, %.2f s on air |\n", bps, 100 * pace / air, air, 275 * 8, 275 * 8 / bps;
      if (serial < pace)
        note = "below the pacing: at this speed the serial line, not the pause, sets the pace";
      else
        note = sprintf("pacing is %.0f %% of it", 100 * pace / serial);
      printf "| Serial KISS limit at %d bit/s, 8N1 | %.1f text bytes/s; %s | 274 bytes = %d bits, %.2f s a frame |\n", bps, serial, note, 274 * 10, 274 * 10 / bps;
    }
  }'
