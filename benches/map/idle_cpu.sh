#!/bin/sh
# The CPU a tools window costs while nobody touches it: starts kestrel-tools in a window
# on a private X server (the map editor on the demo map, or the table tools' launcher),
# lets it settle, and measures the process's CPU time (all threads, from /proc) over a
# span of wall time. Prints the share of one core.
#
#   benches/map/idle_cpu.sh build [map|tables] [seconds]
set -eu
build=${1:-build}
what=${2:-map}
span=${3:-10}
tools="$build/bin/kestrel-tools"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
case "$what" in
map) args="--map-editor --open $build/content/maps/1.json" ;;
tables) args="" ;;
*) echo "map or tables" >&2; exit 2 ;;
esac
# shellcheck disable=SC2086
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  "$0" --window --screen 1600x900 --data "$1" $2 >/dev/null 2>&1 &
  pid=$!
  sleep 3
  ticks() { awk "{ print \$14 + \$15 }" /proc/$pid/stat; }
  hz=$(getconf CLK_TCK)
  t0=$(ticks); w0=$(date +%s.%N)
  sleep "$3"
  t1=$(ticks); w1=$(date +%s.%N)
  kill $pid; wait $pid 2>/dev/null || true
  echo "$4 idle: $(echo "($t1 - $t0) / $hz / ($w1 - $w0) * 100" | bc -l | xargs printf "%.1f")% of a core over $3 s"
' "$tools" "$data" "$args" "$span" "$what"
