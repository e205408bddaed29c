#!/bin/sh
# Writes the reference pictures of the effects contact sheet again, on purpose, after a
# look changed: every showcase's "off" and "on" cell, half size, into
# tests/render/showcase/reference/. Configures the debug build when there is none, builds
# the effects viewer and renders from the source tree's resources.
#
#   scripts/update-reference-pictures.sh            (build tree: build/, or $BUILD_DIR)
#
# Look at what changed before committing it: git status / git diff --stat on that folder.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cd "$root"
if [ ! -f "$build/CMakeCache.txt" ]; then
    if [ "$build" = "$root/build" ]; then
        cmake --preset debug
    else
        cmake -S "$root" -B "$build" -G Ninja
    fi
fi
cmake --build "$build" -j "${JOBS:-3}" --target kestrel-gallery
"$build/bin/kestrel-gallery" --references "$root/tests/render/showcase/reference" \
    --resources "$root/content/Resources"
