#!/usr/bin/env bash
# Builds the release preset and runs the benchmarks (or the ones named).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh release
benches=("$@")
if ((${#benches[@]} == 0)); then
  mapfile -t benches < <(find build-release/bin -maxdepth 1 -name '*_bench' -type f | sort)
else
  benches=("${benches[@]/#/build-release/bin/}")
fi
for b in "${benches[@]}"; do
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
