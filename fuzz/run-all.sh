#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for a bounded time,
# all at once; any crash, sanitizer report, failed check, leak or hang
# fails the run. The seed corpus is copied first, so the search never
# writes into the source tree.
#
#   fuzz/run-all.sh [BUILD_DIR] [SECONDS]   (default: build-fuzz, 60)
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=$(nproc 2>/dev/null || echo 4)

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNL_FUZZ=ON -DNL_BUILD_TESTS=OFF
cmake --build "$build" -j "$jobs"

work="$build/fuzz-run"
rm -rf "$work"
mkdir -p "$work"
targets=(reader stats reducer cutter crc finder)
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  # The reader, SELDE and VARPO take a nodelist alone and share one seed
  # corpus; KRUNE's seeds also carry its arguments and a selector file,
  # TROVO's its terms.
  seeds=lines
  [[ $target == cutter ]] && seeds=cutter
  [[ $target == finder ]] && seeds=finder
  cp fuzz/corpus/"$seeds"/* "$work/$target/corpus/"
  # Shallow quarantine: the targets free large blocks on every run.
  ASAN_OPTIONS=quarantine_size_mb=16 "$build/fuzz/${target}_fuzz" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$target/findings/" "$work/$target/corpus" \
    >"$work/$target/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log="$work/$target/log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if ((status != 0)) || [[ -n $(ls -A "$work/$target/findings") ]]; then
    echo "$target: FAILED (status $status); see $log and $work/$target/findings"
    grep -m 5 -E 'ERROR|runtime error|SUMMARY|deadly signal|timeout' "$log" || true
    failed=1
  else
    echo "$target: ${runs:-?} runs in ${seconds} s, ${speed:-?} per second, no finding"
  fi
done
exit "$failed"
