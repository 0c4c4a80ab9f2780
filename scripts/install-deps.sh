#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  cmake g++ ninja-build pkg-config clang-format git ca-certificates lld ccache
  # core library
  libpugixml-dev libcurl4-openssl-dev libicu-dev libexpat1-dev zlib1g-dev xdg-user-dirs locales
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev openssl
  # the programme guide's validator (tv_validate_file)
  xmltv-util
  # fuzz targets (libFuzzer comes with clang's runtime libraries)
  clang libclang-rt-14-dev
  # reference catalogue service
  libboost-dev zlib1g-dev
  # desktop program
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  qt6-webengine-dev libmpv-dev libgl-dev fonts-dejavu-core
  # Qt's Wayland platform (GNOME and KDE sessions), and a headless compositor to test it
  qt6-wayland weston
  # Qt's own texts (its dialogs' buttons, the file dialog) in the window's languages
  qt6-translations-l10n
  # the session bus (media keys; its tests start a private dbus-daemon)
  dbus
  # fonts for every script a catalogue holds (Latin, Cyrillic, Arabic, CJK and more)
  fonts-noto-core fonts-noto-cjk
  # recorder
  ffmpeg
  # the Debian package and its checks
  dpkg-dev fakeroot desktop-file-utils appstream
  # running the window headless and looking at it
  xvfb xauth imagemagick x11-utils x11-xserver-utils xdotool openbox
  # the accessibility bus and a client that walks it (the window's accessibility test)
  at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if ((${#missing[@]} > 0)); then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Locales the tests format dates and times in.
locales_wanted=(en_US.UTF-8 de_DE.UTF-8 fr_FR.UTF-8 ru_RU.UTF-8)
locales_missing=()
for l in "${locales_wanted[@]}"; do
  locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || locales_missing+=("$l")
done
if ((${#locales_missing[@]} > 0)); then
  for l in "${locales_missing[@]}"; do
    $SUDO sed -i "s/^# *\(${l} UTF-8\)/\1/" /etc/locale.gen
  done
  $SUDO locale-gen
fi
