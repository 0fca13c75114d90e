#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev libqt6webchannel6 libqt6webenginecore6-bin
  libcurl4-openssl-dev libsodium-dev libarchive-dev libsecret-1-dev nlohmann-json3-dev libbrotli-dev
  libx11-dev libxtst-dev libxfixes-dev libxcb1-dev
  libgtest-dev libgmock-dev
  xvfb xdotool dbus dbus-x11 gnome-keyring chromium xcompmgr
  openbox trayer xterm x11-utils mousepad xsel xbindkeys espeak-ng
  xdg-utils
)
# Node.js may come from elsewhere (with its own npm); Debian's packages only when there is none.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Install scripts stay off (.npmrc): some packages try to download binaries at install.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci
fi
