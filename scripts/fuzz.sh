#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for SECONDS (default 20),
# starting from the committed seeds in fuzzing/corpus/<target>/. New inputs found go to
# build-fuzz/corpus/<target>/ (the committed seeds are only read); a crash leaves its input in
# build-fuzz/crashes/ and makes the script fail.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
case $seconds in ''|*[!0-9]*) echo "SECONDS must be a whole number, not '$seconds'." >&2; exit 2 ;; esac
scripts/deps.sh

# Every fuzzing/fuzz_<name>.cpp is one target of the same name.
targets=()
for source in fuzzing/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCORVINA_BUILD_FUZZERS=ON -DCORVINA_BUILD_TESTS=OFF -DCORVINA_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

mkdir -p build-fuzz/crashes
failed=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "build-fuzz/bin/$t" -max_total_time="$seconds" -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="build-fuzz/crashes/$t-" -print_final_stats=1 \
      "build-fuzz/corpus/$t" "fuzzing/corpus/$t" 2>"build-fuzz/$t.log"; then
    failed+=("$t")
    tail -n 40 "build-fuzz/$t.log" >&2
  else
    grep -E '^(Done|stat::number_of_executed_units)' "build-fuzz/$t.log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found a fault in: ${failed[*]}. The inputs are in build-fuzz/crashes/; run a target on one to see it." >&2
  exit 1
fi
echo "All ${#targets[@]} fuzz targets ran ${seconds}s each without a fault."
