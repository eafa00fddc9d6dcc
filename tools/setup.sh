#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Paginor. A second run installs nothing.
# clang with its libFuzzer runtime (libclang-rt-dev) and llvm-symbolizer (llvm) build and run fuzz/.
# The barcode decoders (zbar-tools, zxing-cpp-tools, dmtx-utils) and zint's module dumps check the symbols
# the system draws. The URW fonts bring ligatures, so text measuring is tested on such fonts everywhere;
# lua5.4 is the anchor of the script benchmarks. lld links the test programs faster than GNU ld.
# xvfb, openbox, xdotool and x11-utils (xprop) run the designer test that needs a real X server with a
# window manager: real clicks and keys (XTest) and the window manager's stacking. Qt's private headers
# (qt6-base-private-dev, which include CUPS's: libcups2-dev) give the printer list the sizes a print
# server's queue gives its papers (Qt's print device), and let tests make such a print device.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libcups2-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-urw-base35 fonts-liberation poppler-utils
  clang libclang-rt-dev llvm
  zbar-tools zxing-cpp-tools zint dmtx-utils
  lua5.4
  xvfb openbox xdotool x11-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
