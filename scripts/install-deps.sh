#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Olmadra needs.
# Safe to run again: it installs only what is missing. Needs root or sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-format
  # platform libraries
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libegl1
  libbullet-dev libpugixml-dev libstb-dev libfreetype-dev libfontconfig-dev fonts-liberation2
  zlib1g-dev libimgui-dev libcli11-dev libenet-dev libtomlplusplus-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
  # the focus test: a virtual X display, a second X window and synthetic key presses
  xvfb xdotool x11-utils
  # the install and package tests: desktop entry and AppStream validators, the Debian package
  # tools and the Debian package checker, the manual page reader
  desktop-file-utils appstream dpkg-dev lintian man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo; missing: ${missing[*]}" >&2; exit 1; }
  SUDO=sudo
fi
echo "install-deps: installing ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
