#!/usr/bin/env bash
# The main job: installs what is missing, builds, starts the demo patch server and game
# server on free ports of 127.0.0.1, points the client at them with a settings file and
# runs it. Without a display the client runs headless and saves a screenshot; with one
# it opens a window and runs until the window is closed. Both servers stop when the
# client exits.
#
#   scripts/run.sh                 first run: copy, two patches, hot-fix entry, scene
#   scripts/run.sh --fresh         forget the persistent data first (copy and patch again)
#   scripts/run.sh -- --frames 60  anything after -- goes to the client
#
# Headless, the client stops once the game server's answer to the demo's hello arrived
# (at most 3600 frames), or after exactly KESTREL_FRAMES frames when that is set.
#
# Environment: KESTREL_FRAMES (headless frame count), KESTREL_BUILD_DIR
# (binaries from another build folder; skips the bootstrap), KESTREL_RUN_DIR (where the
# persistent data, settings, logs and screenshot go; default build/run),
# KESTREL_CLIENT_PREFIX (a command the client runs under, e.g. "heaptrack -o FILE").
set -euo pipefail
cd "$(dirname "$0")/.."

fresh=0
client_args=()
while (($#)); do
  case "$1" in
    --fresh) fresh=1 ;;
    --) shift; client_args+=("$@"); break ;;
    *) client_args+=("$1") ;;
  esac
  shift
done

if [[ -z "${KESTREL_BUILD_DIR:-}" ]]; then
  scripts/bootstrap.sh debug
  build_dir=build
else
  build_dir="$KESTREL_BUILD_DIR"
fi
bin="$build_dir/bin"
content="$build_dir/content"
for program in kestrel kestrel-patchd kestrel-gamed; do
  [[ -x "$bin/$program" ]] || { echo "run.sh: $bin/$program is missing; the build did not finish" >&2; exit 1; }
done
[[ -d "$content/patches" && -d "$content/package/res" && -f "$content/demo-key/patch.pub" ]] || {
  echo "run.sh: the demo content under $content is missing; the build did not finish" >&2; exit 1; }

run_dir="${KESTREL_RUN_DIR:-$build_dir/run}"
mkdir -p "$run_dir"
run_dir="$(cd "$run_dir" && pwd)"
data="$run_dir/data"
if ((fresh)); then rm -rf "$data"; fi
mkdir -p "$data"

pids=()
stop_servers() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_servers EXIT

# listening_host <name> <pid> <log>: waits for the server's "listening on" line and
# prints its host:port.
listening_host() {
  local name="$1" pid="$2" log="$3" host
  for _ in $(seq 1 100); do
    host="$(sed -n 's#^.* listening on [a-z]*://\([^/]*\).*$#\1#p' "$log" | head -n 1)"
    if [[ -n "$host" ]]; then echo "$host"; return 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "run.sh: $name did not start:" >&2
  cat "$log" >&2
  return 1
}

"$bin/kestrel-patchd" --root "$content/patches" --address 127.0.0.1 --port 0 \
  --reports "$run_dir/reports.jsonl" >"$run_dir/patchd.log" 2>&1 &
pids+=($!)
patch_host="$(listening_host kestrel-patchd "$!" "$run_dir/patchd.log")"
"$bin/kestrel-gamed" --address 127.0.0.1 --port 0 --reports "$run_dir/exceptions.jsonl" \
  >"$run_dir/gamed.log" 2>&1 &
pids+=($!)
game_host="$(listening_host kestrel-gamed "$!" "$run_dir/gamed.log")"
echo "run.sh: patch server http://$patch_host, game server ws://$game_host"
if [[ -f "$data/ABResources/version.json" ]]; then
  echo "run.sh: client data in $data ($(cat "$data/ABResources/version.json"); --fresh starts over)"
else
  echo "run.sh: client data in $data (empty: the packaged copy and both patches come first)"
fi

# The demo patches are signed by the build's demo key; the client checks each one.
settings="$run_dir/settings.json"
cat >"$settings" <<EOF
{
  "connectType": "Develop",
  "testHost1": "$patch_host",
  "gameServerHost": "$game_host",
  "appVersion": "1.0.0",
  "patchPublicKey": "$(cat "$content/demo-key/patch.pub")"
}
EOF

if [[ -n "${KESTREL_FRAMES:-}" ]]; then
  display_args=(--headless --frames "$KESTREL_FRAMES")
else
  display_args=(--headless --frames 3600 --quit-on-log "HotFix_Main.recMsgHandler #1")
fi
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then display_args=(--window); fi

prefix=()
if [[ -n "${KESTREL_CLIENT_PREFIX:-}" ]]; then read -r -a prefix <<<"$KESTREL_CLIENT_PREFIX"; fi
status=0
"${prefix[@]}" "$bin/kestrel" --settings "$settings" --data "$data" --packaged "$content/package" \
  --screenshot "$run_dir/kestrel.png" --frame-dump "$run_dir/frame.txt" \
  "${display_args[@]}" "${client_args[@]}" || status=$?
exit "$status"
