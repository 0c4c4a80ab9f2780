#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  cmake g++ ninja-build pkg-config clang-format git ca-certificates
  # core library
  libpugixml-dev libcurl4-openssl-dev libicu-dev xdg-user-dirs
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # reference catalogue service
  libcpp-httplib-dev
  # desktop program
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-svg-dev
  qt6-webengine-dev libmpv-dev libgl-dev fonts-dejavu-core
  # running the window headless and looking at it
  xvfb xauth imagemagick x11-utils x11-xserver-utils xdotool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
