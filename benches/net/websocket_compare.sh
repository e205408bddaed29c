#!/usr/bin/env bash
# Runs our WebSocket client (GameWebSocket) and a node `ws` client against the same
# kestrel-gamed and prints the figures and the ratios (ours / node; below 1 = we are faster).
# The receive cases alternate ours and node for ROUNDS rounds (default 7) and report medians,
# what one more message costs ((100,000 - 10,000 messages) / 90,000) and the spread of the
# rounds (min / median / max).
#   benches/net/websocket_compare.sh [build-dir]     (default: build-release)
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="${1:-build-release}/bin"
PEER=tests/peers/ws-client-bench.js
[[ -d tests/peers/node_modules/ws ]] || (cd tests/peers && npm install --no-audit --no-fund --silent)

out=$(mktemp)
"$BIN/kestrel-gamed" --port 0 >"$out" &
gamed=$!
trap 'kill $gamed 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 100); do grep -q listening "$out" && break; sleep 0.05; done
base=$(sed -n 's/^kestrel-gamed listening on \(ws:\/\/[^/]*\).*/\1/p' "$out")

# median <values...>
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
elapsed() { "$@" | awk '/elapsed_ms/ {print $2}'; }
ROUNDS="${ROUNDS:-7}"
ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }
# spread <values...>: "min / median / max" of the rounds
spread() { printf '%s / %s / %s' "$(printf '%s\n' "$@" | sort -g | head -1)" "$(median "$@")" \
  "$(printf '%s\n' "$@" | sort -g | tail -1)"; }

# "library alone": the WebSocket library reading on one thread with nothing of ours
# around it, as our client's network thread reads (same first read size and growth):
# the floor under our client's receive.
printf '%-28s %12s %12s %8s %15s\n' "case" "ours" "node ws" "ratio" "library alone"
spreads=(); declare -A med_o med_n med_l
for spec in "1000:65536" "10000:100" "100000:100"; do
  count=${spec%%:*}; size=${spec##*:}
  url="$base/?script=burst:$count:$size"
  # Ours, node and the library alone take turns, round by round, so a busy moment
  # weighs on all three.
  o=(); n=(); l=()
  for _ in $(seq "$ROUNDS"); do
    o+=("$(elapsed "$BIN/websocket_compare" recv "$url" "$count")")
    n+=("$(elapsed node "$PEER" recv "$url" "$count")")
    l+=("$(elapsed "$BIN/websocket_compare" recv-library "$url" "$count")")
  done
  ours=$(median "${o[@]}"); node=$(median "${n[@]}"); library=$(median "${l[@]}")
  printf '%-28s %10s ms %10s ms %8s %12s ms\n' "receive ${count} x ${size} B" "$ours" "$node" \
    "$(ratio "$ours" "$node")" "$library"
  med_o[$count]=$ours; med_n[$count]=$node; med_l[$count]=$library
  spreads+=("$(printf '%-28s %s | %s | %s' "  ${count} x ${size} B" "$(spread "${o[@]}")" "$(spread "${n[@]}")" \
    "$(spread "${l[@]}")")")
done
# What one more message costs, start-up and connection taken out.
per() { awk "BEGIN{printf \"%.3f\", ($2 - $1) * 1000 / 90000}"; }
printf '%-28s %10s us %10s us %8s %12s us\n' "per message, 100 B" "$(per "${med_o[10000]}" "${med_o[100000]}")" \
  "$(per "${med_n[10000]}" "${med_n[100000]}")" "" "$(per "${med_l[10000]}" "${med_l[100000]}")"
echo "spread of the rounds in ms, min / median / max: ours | node ws | library alone"
printf '%s\n' "${spreads[@]}"

read -r _ om _ op < <("$BIN/websocket_compare" echo "$base/" 5000 100)
read -r _ nm _ np < <(node "$PEER" echo "$base/" 5000 100)
printf '%-28s %10s us %10s us %8s\n' "echo 100 B median" "$om" "$nm" "$(ratio "$om" "$nm")"
printf '%-28s %10s us %10s us %8s\n' "echo 100 B p99" "$op" "$np" "$(ratio "$op" "$np")"
