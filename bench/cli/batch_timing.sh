#!/usr/bin/env bash
# Times pelorin-batch on two jobs: a batch of 100 points files (different
# rings of POINTS points, smoothed once by fir:2; the chain
# dp:2,sd:2,fir:8,fft:200, results and runs.csv written) and a 100-step log
# sweep of dp from 0.5 to 64 over a 32 768-point ring.
# Runs alternate between every thread and --threads 2, so both see the same
# machine; prints each run's seconds and the medians.
# Usage: bench/cli/batch_timing.sh [BUILD_DIR] [RUNS] [POINTS]
#        (defaults: build/release, 5, 32768)
set -euo pipefail
build="${1:-build/release}"
runs="${2:-5}"
points="${3:-32768}"
batch="$build/cli/pelorin-batch"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The inputs: 100 different rings, written as points files by the program itself.
mkdir -p "$work/in" "$work/out"
for i in $(seq 1 100); do
  "$batch" run --ring "$i,$points,200,45" --chain "fir:2" --out "$work/in/ring$i.txt"
done

seconds() {  # runs the command, prints its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

declare -A times
for run in $(seq 1 "$runs"); do
  for threads in all 2; do
    opt=()
    [ "$threads" = 2 ] && opt=(--threads 2)
    rm -f "$work/runs.csv"
    t=$(seconds "$batch" run "$work"/in/*.txt --chain "dp:2,sd:2,fir:8,fft:200" \
          --out-dir "$work/out" --log "$work/runs.csv" "${opt[@]}")
    times[batch-$threads]+="$t "
    t=$(seconds "$batch" sweep --ring 2021,32768,180,45 --algorithm dp --from 0.5 --to 64 \
          --steps 100 --log-scale "${opt[@]}")
    times[sweep-$threads]+="$t "
  done
done
echo "threads available: $(nproc); batch inputs of $points points"
for key in batch-all batch-2 sweep-all sweep-2; do
  echo "$key: runs ${times[$key]}s; median $(echo "${times[$key]}" | tr ' ' '\n' | grep . | median) s"
done
