#!/usr/bin/env bash
# Where the client's memory goes at the hot-fix entry: runs the main job to the line
# "启动 HotFix_Main 完成" twice — once plain, writing the resident-memory breakdown from
# /proc/self/smaps, once under heaptrack, splitting the peak heap by who asked for it
# (the GL driver on the project's behalf, the IL runtime, the project's own heap).
#
#   scripts/memory.sh                   the debug build (as scripts/run.sh builds it)
#   KESTREL_BUILD_DIR=build-release scripts/memory.sh
#   scripts/memory.sh -- --screen 720x1280   anything after -- goes to the client
#
# Writes build/memory/{smaps.txt,heap.zst,heap-peak.txt}. The heap profile's peak also holds
# the screenshot the main job saves after the measurement (EncodePng, ReadPixels).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v heaptrack >/dev/null && command -v heaptrack_print >/dev/null || {
  echo "memory.sh: heaptrack is missing (apt-get install heaptrack)" >&2; exit 1; }
client_args=()
if [[ "${1:-}" == -- ]]; then shift; client_args=("$@"); fi

out="${KESTREL_MEMORY_DIR:-build/memory}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export KESTREL_RUN_DIR="$out/run"
entry=(-- --quit-on-log "启动 HotFix_Main 完成" "${client_args[@]}")

# The first start installs the patches; the measured ones start from the installed version.
scripts/run.sh --fresh "${entry[@]}" >"$out/install.log" 2>&1 || {
  echo "memory.sh: the first start failed; see $out/install.log" >&2; exit 1; }
scripts/run.sh "${entry[@]}" --memory-report "$out/smaps.txt" >"$out/measure.log" 2>&1 || {
  echo "memory.sh: the measured start failed; see $out/measure.log" >&2; exit 1; }
rm -f "$out"/heap.*
KESTREL_CLIENT_PREFIX="heaptrack -o $out/heap" scripts/run.sh "${entry[@]}" >"$out/heaptrack.log" 2>&1 || {
  echo "memory.sh: the start under heaptrack failed; see $out/heaptrack.log" >&2; exit 1; }
heap="$(ls "$out"/heap.* | head -n 1)"
heaptrack_print -f "$heap" --flamegraph-cost-type peak -F "$out/heap-peak.stacks" >"$out/heap-peak.txt"

echo "== resident memory at the hot-fix entry (/proc/self/smaps)"
cat "$out/smaps.txt"
echo "== heap at its peak, by owner (heaptrack)"
python3 benches/memory/heap_by_owner.py "$out/heap-peak.stacks"
