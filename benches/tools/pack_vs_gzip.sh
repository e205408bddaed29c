#!/usr/bin/env bash
# Checks and packs 50 tables of 200 KB into the data-model file with kestrel-tables, compresses
# the same files with gzip -6 in the same run, and prints both throughputs and their
# ratio (ours / gzip), and both sizes. Best of three runs each.
#   benches/tools/pack_vs_gzip.sh [bin-dir]      (default: build/bin)
set -euo pipefail
bin=${1:-build/bin}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$bin/tables_bench" --fixture "$tmp/xml" 50 204800
files=("$tmp"/xml/*.xml)
bytes=$(cat "${files[@]}" | wc -c)

best() { # command...: prints the best wall time of three runs in nanoseconds
  local best=0 t0 t1
  for _ in 1 2 3; do
    t0=$(date +%s%N)
    "$@" > /dev/null
    t1=$(date +%s%N)
    if ((best == 0 || t1 - t0 < best)); then best=$((t1 - t0)); fi
  done
  echo "$best"
}

gzip_all() { # one process, one gzip member per file, like ours
  gzip -6 -c "${files[@]}" > "$tmp/all.gz"
}

ours=$(best "$bin/kestrel-tables" pack --work "$tmp" --out "$tmp/model/XMLDataModle.cs" "${files[@]}")
theirs=$(best gzip_all)

packed=$(wc -c < "$tmp/model/XMLDataModle.cs")
gzipped=$(wc -c < "$tmp/all.gz")

awk -v b="$bytes" -v o="$ours" -v t="$theirs" -v p="$packed" -v g="$gzipped" 'BEGIN {
  mo = b / 1048576 / (o / 1e9); mt = b / 1048576 / (t / 1e9);
  printf "tables: 50, bytes: %d\n", b;
  printf "kestrel-tables pack: %.1f ms, %.1f MiB/s\n", o / 1e6, mo;
  printf "gzip -6:             %.1f ms, %.1f MiB/s\n", t / 1e6, mt;
  printf "throughput ratio (ours / gzip -6): %.2f\n", mo / mt;
  # The data-model file carries Base64 of the gzip stream, so about 4/3 of gzip size.
  printf "size: data-model file %d bytes, gzip -6 %d bytes, ratio %.3f\n", p, g, p / g;
}'
