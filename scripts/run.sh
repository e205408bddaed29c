#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the client.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh debug
exec build/bin/kestrel --frames "${KESTREL_FRAMES:-120}" "$@"
