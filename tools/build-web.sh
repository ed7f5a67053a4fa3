#!/usr/bin/env bash
# Builds the game for the browser: build/web/kora.html, .js, .wasm and .data (the content and the
# fonts). Installs what it needs (the compiler, Debian's source entry and the source packages,
# chromium and python3-websockets for the browser test), builds the libraries once from Debian's
# sources into a prefix in the cache folder, outside the clone, and reuses it while the package
# versions, the compiler and the recipe (tools/web/build-deps.sh) are the same.
#   tools/build-web.sh            # KORA_WEB_CACHE (default /var/cache/kora-web), KORA_WEB_JOBS
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${KORA_WEB_CACHE:-/var/cache/kora-web}
jobs=${KORA_WEB_JOBS:-$(nproc)}
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

packages=(emscripten tcl dpkg-dev cmake ninja-build pkg-config nlohmann-json3-dev libstb-dev libgl-dev
          fonts-dejavu-core chromium python3-websockets)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The source packages come through a deb-src entry: a copy of the system's Debian entries.
src_list=/etc/apt/sources.list.d/kora-web-src.sources
if [ ! -f "$src_list" ]; then
  echo "Adding Debian's source entry: $src_list"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo_cmd tee "$src_list" >/dev/null
  $sudo_cmd apt-get update -qq
elif ((${#missing[@]})); then
  $sudo_cmd apt-get update -qq
fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The linker's JavaScript steps find Debian's node modules here.
export NODE_PATH=/usr/share/nodejs
# The prefix is keyed by what goes into it: the source versions, the compiler and the recipe.
key=$( { apt-get source --print-uris -qq libsdl2 bullet sqlite3 imgui | awk '{print $2}' | sort
         emcc --version | head -1
         dpkg-query -W -f='${Version}\n' nlohmann-json3-dev libstb-dev libgl-dev
         cat tools/web/build-deps.sh; } | sha256sum | cut -c1-16)
prefix=$cache/deps-$key
if [ ! -f "$prefix/complete" ]; then
  echo "== building the browser's libraries into $prefix (once per change of versions or recipe)"
  $sudo_cmd mkdir -p "$cache"
  # Older prefixes are of no more use: keep the disk to the one in use.
  find "$cache" -maxdepth 1 -name 'deps-*' ! -name "deps-$key" -exec rm -rf {} +
  tools/web/build-deps.sh "$prefix" "$cache/work" "$jobs"
fi

echo "== building the game for the browser"
export KORA_WEB_PREFIX=$prefix
emcmake cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
ls -l build/web/kora.html build/web/kora.js build/web/kora.wasm build/web/kora.data
