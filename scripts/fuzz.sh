#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time, side by side.
# Fails on any finding. Usage: scripts/fuzz.sh [seconds per target]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
out=build/fuzz/runs
mkdir -p "$out"
pids=()
for target in integer points_text bmp jpeg; do
  work="$out/$target"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
  cp -r "fuzz/corpus/$target/." "$work/corpus/"
  # -timeout: a tiny run-length bitmap may declare the largest picture the
  # limit allows (33 M pixels, all skipped); decoding it twice under the
  # fuzzer's instrumentation was seen to take 14 s. A hang still ends the run.
  build/fuzz/fuzz/fuzz_"$target" "$work/corpus" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
    -artifact_prefix="$work/artifacts/" >"$work/log.txt" 2>&1 &
  pids+=("$!:$target")
done
status=0
for entry in "${pids[@]}"; do
  pid="${entry%%:*}"; target="${entry#*:}"
  if wait "$pid"; then
    echo "fuzz_$target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$out/$target/log.txt" | tail -1)"
  else
    echo "fuzz_$target: FINDING (see $out/$target/log.txt)" >&2
    tail -n 30 "$out/$target/log.txt" >&2
    status=1
  fi
done
exit $status
