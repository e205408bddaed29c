#!/usr/bin/env bash
# Installs every Debian package the project needs (idempotent), then configures and
# builds one preset (default: debug). Usage: scripts/bootstrap.sh [preset]
set -euo pipefail
cd "$(dirname "$0")/.."
PRESET="${1:-debug}"

PACKAGES=(
  g++ cmake ninja-build pkg-config git
  libmono-2.0-dev mono-mcs
  libegl-dev libgles-dev libgl1-mesa-dri libsdl2-dev
  libfreetype-dev fontconfig libfontconfig-dev fonts-wqy-microhei
  libspng-dev libjpeg62-turbo-dev libstb-dev libcurl4-openssl-dev libboost-dev libssl-dev nlohmann-json3-dev
  libzip-dev zlib1g-dev libzstd-dev zstd libpugixml-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool zenity xdg-utils libxml2-utils unzip curl zip unicode-data
  nodejs nginx-light
  clang libclang-rt-dev
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
# npm ships inside some nodejs builds; only ask Debian for it when the command is absent.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  SUDO=()
  if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node packages for interoperability tests live in a folder of their own.
if [[ -f tests/peers/package.json && ! -d tests/peers/node_modules ]]; then
  (cd tests/peers && npm install --no-audit --no-fund --silent)
fi

cmake --preset "$PRESET" >/dev/null
cmake --build --preset "$PRESET"
