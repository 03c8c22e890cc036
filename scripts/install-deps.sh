#!/usr/bin/env bash
# Installs everything QLK needs to build, test and print, from Debian's packages.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential clang cmake ninja-build pkg-config clang-format python3
  dpkg-dev xdg-utils desktop-file-utils shared-mime-info
  qt6-base-dev qt6-base-dev-tools libqt6svg6 libgl-dev qt6-translations-l10n
  libzint-dev libzxing-dev
  libcurl4-openssl-dev libzip-dev libssl-dev openssl
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  cups cups-client cups-bsd cups-filters cups-ppdc printer-driver-cups-pdf
  poppler-utils ghostscript xvfb xauth locales fonts-dejavu-core fonts-urw-base35 zip unzip
  # the window under a real window manager: icewm, and xprop/xwininfo to ask the X server
  icewm x11-utils libxcb1-dev
  strace
  # the package check (scripts/check-package.sh): a clean Debian root, access lists
  debootstrap acl
  # the sanitizer and fuzzing run (scripts/sanitize.sh): clang, its runtimes, llvm-symbolizer
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number patterns are tested under a Brazilian locale as well as under C.
# The list is read whole: a grep that stops at its first match could end
# locale's writing with SIGPIPE, which pipefail takes for a missing locale.
if ! grep -qi '^pt_BR\.utf8$' <<<"$(locale -a 2>/dev/null)"; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO sed -i 's/^# *pt_BR.UTF-8 UTF-8/pt_BR.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
