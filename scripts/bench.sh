#!/usr/bin/env bash
# Builds the release preset and runs the benchmarks (or the ones named).
#
#   scripts/bench.sh                    every benchmark
#   scripts/bench.sh ui_bench map_bench the ones named
#   scripts/bench.sh download           the patch download against curl, from kestrel-patchd
#                                       and from nginx (a static file served with Range), at
#                                       60 fps and with frames back to back
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh release

# Patch download: the client and curl alternate in every round; the medians over the
# rounds are printed (ratio = curl time / client time; ratio_on_storage counts the
# client's time until the archive is whole on storage, a frame before its task sees it).
if [[ "${1:-}" == download ]]; then
  echo "== patch download: client vs curl, kestrel-patchd and nginx"
  build-release/bin/launcher_bench --benchmark_counters_tabular=true \
    --benchmark_filter='BM_PatchDownload(Nginx)?/fps:(0|60)(/rateMBps:0)?/iterations'
  exit 0
fi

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
