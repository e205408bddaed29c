#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; the last line is
# CTest's summary. Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh debug
JOBS="$(nproc)"
ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600 "$@" 2>&1 | tee build/ctest.log
exit "${PIPESTATUS[0]}"
