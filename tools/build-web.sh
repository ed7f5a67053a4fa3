#!/usr/bin/env bash
# Builds the game for the browser: build/web/kora.html, .js, .wasm and .data (the content and the
# fonts). Installs what it needs (the compiler, Debian's source entry and the source packages,
# chromium and python3-websockets for the browser test), builds the libraries once from Debian's
# sources into a prefix in the cache folder, outside the clone, and reuses it while the package
# versions, the compiler and the recipe (tools/web/build-deps.sh) are the same; a compiler cache in
# the same folder keeps the game's own objects for the next build.
#   tools/build-web.sh            # KORA_WEB_CACHE (default /var/cache/kora-web), KORA_WEB_JOBS
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${KORA_WEB_CACHE:-/var/cache/kora-web}
jobs=${KORA_WEB_JOBS:-$(nproc)}
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

packages=(emscripten tcl dpkg-dev cmake ninja-build pkg-config ccache nlohmann-json3-dev libstb-dev libgl-dev
          fonts-dejavu-core chromium python3-websockets)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The source packages come through a deb-src entry: a copy of the system's Debian entries.
src_list=/etc/apt/sources.list.d/kora-web-src.sources
if [ ! -f "$src_list" ] && [ ! -f "${src_list%.sources}.list" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    echo "Adding Debian's source entry: $src_list"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo_cmd tee "$src_list" >/dev/null
  else  # the one-line format
    src_list=${src_list%.sources}.list
    echo "Adding Debian's source entry: $src_list"
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo_cmd tee "$src_list" >/dev/null
  fi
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

# A prefix that was moved or copied (a cache restored elsewhere) still works: its pkg-config files
# are pointed at where it is now.
for pc in "$prefix"/lib/pkgconfig/*.pc; do
  grep -qx "prefix=$prefix" "$pc" || sed -i "s|^prefix=.*|prefix=$prefix|" "$pc"
done

echo "== building the game for the browser"
export KORA_WEB_PREFIX=$prefix
# The compiler cache sits beside the libraries: a fresh clone compiles only what changed.
export EM_COMPILER_WRAPPER=ccache CCACHE_DIR=$cache/ccache CCACHE_BASEDIR=$PWD CCACHE_MAXSIZE=2G
emcmake cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
ls -l build/web/kora.html build/web/kora.js build/web/kora.wasm build/web/kora.data
