#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan; the "fuzz" preset, build-fuzz/) and
# runs each for SECONDS, several at once. Each target starts from its seed corpus in
# tests/fuzz/corpus/<target>/ and grows a working corpus in build-fuzz/fuzz/<target>/;
# an input that crashes lands there as crash-*, leak-*, timeout-* or oom-*.
# Usage: scripts/fuzz.sh SECONDS [TARGET...]   (default: every target)
# KESTREL_FUZZ_JOBS: targets run at once (default: half the cores, at most 6).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}"
shift
scripts/bootstrap.sh fuzz

TARGETS=("$@")
if ((${#TARGETS[@]} == 0)); then
  mapfile -t TARGETS < <(ls tests/fuzz/corpus)
fi
JOBS="${KESTREL_FUZZ_JOBS:-$(($(nproc) / 2))}"
((JOBS < 1)) && JOBS=1
((JOBS > 6)) && JOBS=6

run_one() {
  local target="$1" dir="build-fuzz/fuzz/$1"
  mkdir -p "$dir/corpus"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$dir"/slow-unit-*
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    "build-fuzz/bin/fuzz_$target" "$dir/corpus" "tests/fuzz/corpus/$target" \
    -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$dir/" >"$dir/fuzz.log" 2>&1 || true
}

running=0
for target in "${TARGETS[@]}"; do
  echo "fuzz: $target for ${SECONDS_EACH}s"
  run_one "$target" &
  running=$((running + 1))
  if ((running >= JOBS)); then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-18s %12s %8s %s\n' target executions corpus findings
for target in "${TARGETS[@]}"; do
  dir="build-fuzz/fuzz/$target"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz.log" | tail -1)
  findings=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-18s %12s %8s %s\n' "$target" "${runs:-?}" "$(ls "$dir/corpus" | wc -l)" "$findings"
  ((findings == 0)) || status=1
done
exit "$status"
