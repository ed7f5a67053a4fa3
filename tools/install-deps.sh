#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test. Only missing packages are
# installed, so a second run costs a second. Needs root (or sudo).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libgl-dev libgl1-mesa-dri libbullet-dev libopenal-dev libsqlite3-dev
  nlohmann-json3-dev libimgui-dev libstb-dev fonts-dejavu-core libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev mount util-linux
  clang-14 libclang-rt-14-dev libtsan2 xvfb xauth libx11-dev xfonts-base
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
