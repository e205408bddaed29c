#!/usr/bin/env bash
# Installs what is missing, builds, and runs the test suites: first the unit suite
# under ASan + UBSan, then every suite of the debug build. The last line is CTest's
# summary. Usage: scripts/test.sh [ctest arguments for the debug run...]
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="$(nproc)"

scripts/bootstrap.sh debug

if [[ "${KESTREL_SKIP_ASAN:-0}" != 1 ]]; then
  cmake --preset asan >/dev/null
  # Build just the unit suites that run under the sanitizers (a suite that is a script, not
  # an executable of its own, has no target to build).
  mapfile -t asan_tests < <(ctest --test-dir build-asan -N -L unit -LE noasan | sed -n 's/^ *Test *#[0-9]*: //p')
  declare -A is_target=()
  while read -r t; do is_target[$t]=1; done < <(ninja -C build-asan -t targets all | sed -n 's/^\([^ :]*\): .*/\1/p')
  asan_targets=()
  for t in "${asan_tests[@]}"; do
    if [[ -n "${is_target[$t]:-}" ]]; then asan_targets+=("$t"); fi
  done
  if ((${#asan_targets[@]})); then
    cmake --build build-asan --target "${asan_targets[@]}"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$JOBS" -L unit -LE noasan
  fi
fi

# Window tests need a display; without one they get a virtual one.
RUN=()
if [[ -z "${DISPLAY:-}" ]]; then RUN=(xvfb-run -a -s "-screen 0 1920x1080x24"); fi
"${RUN[@]}" ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600 "$@" 2>&1 | tee build/ctest.log
exit "${PIPESTATUS[0]}"
