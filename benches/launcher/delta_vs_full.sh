#!/usr/bin/env bash
# Delta patches against full patches, side by side, on the same files:
#   1. a one-line change of the demo hot-fix assembly (compiled twice with mcs): delta size
#      as a share of the full patch's (goal <= 5 %)
#   2. a 2 MB bundle with 5 % of its sprites changed (goal <= 15 %)
#   3. a 200 MB release with 2 % of its files changed: the total download (goal <= 5 %)
#   4. a 200 MB release with every file changed: applying the delta against unpacking the
#      full patch (goal <= 1.5 x the time; peak memory beside the largest file)
#   5. kestrel-pack delta on those releases against zstd --patch-from of the same files, one
#      process per file as the tool works (goal >= 0.8 x its speed)
# Times are the best of three runs.
#   benches/launcher/delta_vs_full.sh [bin-dir] [MB]     (default: build/bin, 200; a release
#                                                          build gives the figures worth quoting)
set -euo pipefail
bin=$(realpath "${1:-build/bin}")
mb=${2:-200}
src=$(realpath "$(dirname "$0")/../..")
managed=$(realpath "$bin/../managed")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
command -v zstd > /dev/null || { echo "zstd is missing (apt-get install zstd)" >&2; exit 1; }

size() { stat -c %s "$1"; }
now() { date +%s%N; }
best() { # command...: the best wall time of three runs, in nanoseconds
  local best=0 t0 t1
  for _ in 1 2 3; do
    t0=$(now)
    "$@" > /dev/null
    t1=$(now)
    if ((best == 0 || t1 - t0 < best)); then best=$((t1 - t0)); fi
  done
  echo "$best"
}
share() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f %%", 100 * a / b }'; }
pack_both() { # dir: the full patch of dir/full and the delta old -> new
  "$bin/kestrel-pack" patch "$1/full" "$1/full.zip" > /dev/null
  "$bin/kestrel-pack" delta "$1/old" "$1/new" "$1/delta.zip" > /dev/null
  echo "full patch $(size "$1/full.zip") bytes, delta $(size "$1/delta.zip") bytes:" \
    "delta = $(share "$(size "$1/delta.zip")" "$(size "$1/full.zip")") of the full patch"
}

echo "== 1. one-line change of the demo hot-fix assembly"
a=$tmp/assembly
mkdir -p "$a/src" "$a/old" "$a/new" "$a/full"
cp "$src"/managed/HotFix_Demo/*.cs "$a/src/"
compile() { # out-dir
  mcs -nologo -target:library -debug -r:"$managed/KestrelHost.dll" -out:"$1/HotFix_Kestrel.dll" "$a"/src/*.cs
  mv "$1/HotFix_Kestrel.dll.mdb" "$1/HotFix_Kestrel.pdb"
}
compile "$a/old"
grep -q '"正在连接 " + url' "$a/src/HotFix_Main.cs"
sed -i 's/"正在连接 " + url/"正在连接服务器 " + url/' "$a/src/HotFix_Main.cs"
compile "$a/new"
echo '{"version":"1.0.4"}' > "$a/old/version.json"
echo '{"version":"1.0.5"}' > "$a/new/version.json"
cp "$a"/new/* "$a/full/"
echo "assembly $(size "$a/new/HotFix_Kestrel.dll") bytes, symbols $(size "$a/new/HotFix_Kestrel.pdb") bytes"
pack_both "$a"

echo "== 2. 2 MB bundle, 5 % of its sprites changed"
"$bin/delta_bench" bundle "$tmp/bundle" 5
pack_both "$tmp/bundle"

echo "== 3. $mb MB release, 2 % of its files changed"
r2=$tmp/release2
"$bin/delta_bench" release "$r2" "$mb" 2
pack_both "$r2"
pack2=$(best "$bin/kestrel-pack" delta "$r2/old" "$r2/new" "$r2/delta.zip")

echo "== 4. $mb MB release, every file changed: apply the delta, unpack the full patch"
r=$tmp/release
"$bin/delta_bench" release "$r" "$mb" 100
pack_both "$r"
apply_once() { # kind: prints the apply's "seconds s peak_rss_MB m" on a fresh copy of old
  rm -rf "$r/root"
  cp -r "$r/old" "$r/root"
  sync
  if [[ $1 == delta ]]; then
    "$bin/delta_bench" apply "$r/delta.zip" "$r/root" 1.0.4 1.0.5
  else
    "$bin/delta_bench" unpack "$r/full.zip" "$r/root"
  fi
}
best_apply() { # kind: the best of three, with that run's peak memory
  local best="" line
  for _ in 1 2 3; do
    line=$(apply_once "$1")
    if [[ -z $best ]] || awk -v a="${line#seconds }" -v b="${best#seconds }" 'BEGIN { exit !(a + 0 < b + 0) }'; then
      best=$line
    fi
  done
  echo "$best"
}
delta_line=$(best_apply delta)
full_line=$(best_apply full)
largest=$(find "$r/new" -type f -printf '%s\n' | sort -n | tail -1)
echo "delta apply:  $delta_line"
echo "full unpack:  $full_line"
awk -v d="$delta_line" -v f="$full_line" -v l="$largest" 'BEGIN {
  split(d, a, " "); split(f, b, " ");
  printf "apply time ratio (delta / full): %.2f; largest file %.1f MB\n", a[2] / b[2], l / 1048576;
}'

echo "== 5. kestrel-pack delta against zstd --patch-from, same files"
zstd_all() { # dir: one zstd --patch-from per changed file, as a publisher would script it
  local d=$1 f
  mkdir -p "$d/zst"
  (cd "$d/new" && find . -type f ! -name version.json) | while read -r f; do
    if [[ -f $d/old/$f ]] && ! cmp -s "$d/old/$f" "$d/new/$f"; then
      mkdir -p "$(dirname "$d/zst/$f")"
      zstd -q -f --patch-from="$d/old/$f" "$d/new/$f" -o "$d/zst/$f.zst" 2> /dev/null
    fi
  done
}
zstd_direct() { # dir: zstd alone on the changed files, without the comparison
  local d=$1 f
  while read -r f; do
    mkdir -p "$(dirname "$d/zst/$f")"
    zstd -q -f --patch-from="$d/old/$f" "$d/new/$f" -o "$d/zst/$f.zst" 2> /dev/null
  done < "$d/changed.txt"
}
for d in "$r2" "$r"; do
  (cd "$d/new" && find . -type f ! -name version.json) | while read -r f; do
    cmp -s "$d/old/$f" "$d/new/$f" || echo "$f"
  done > "$d/changed.txt"
done
pack100=$(best "$bin/kestrel-pack" delta "$r/old" "$r/new" "$r/delta.zip")
zstd100=$(best zstd_direct "$r")
zstd2=$(best zstd_direct "$r2")
zstdscan2=$(best zstd_all "$r2")
zbytes=$(find "$r/zst" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }')
echo "every file changed: zstd --patch-from wrote $zbytes bytes of frames; the delta archive has $(size "$r/delta.zip") bytes"
awk -v p="$pack100" -v z="$zstd100" -v p2="$pack2" -v z2="$zstd2" -v s2="$zstdscan2" 'BEGIN {
  printf "every file changed: kestrel-pack delta %.2f s, zstd --patch-from %.2f s: speed ratio (zstd time / ours) %.2f\n", p / 1e9, z / 1e9, z / p;
  printf "2 %% changed: kestrel-pack delta %.2f s (compares every file); zstd on the changed files alone %.2f s, ratio %.2f; with cmp over every file %.2f s, ratio %.2f\n", p2 / 1e9, z2 / 1e9, z2 / p2, s2 / 1e9, s2 / p2;
}'
