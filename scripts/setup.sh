#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again; works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev librecast-dev libopenal-dev
  nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev libstb-dev fonts-dejavu-core
  uuid-dev libssl-dev libimgui-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libgl1-mesa-dri libegl-mesa0 libgl1
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# sudo drops the environment, so the non-interactive front end is passed on the command line.
if [ "$(id -u)" -eq 0 ]; then
  as_root=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
  echo "setup: these Debian packages are missing and installing them needs root or sudo:" >&2
  echo "  ${missing[*]}" >&2
  exit 1
fi
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
