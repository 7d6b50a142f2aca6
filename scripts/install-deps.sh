#!/usr/bin/env bash
# Installs the Debian 12 packages Quillmark needs to build, run, test and benchmark
# (python3-numpy and libopenblas0-pthread: the comparison run of bench/auto_bench.py).
# With --ci, also the tools of the continuous-integration checks and of packaging: clang and
# its libFuzzer runtime (the fuzz target), lintian, appstream and desktop-file-utils (the
# package checks), librsvg2-bin (scripts/make-icons.sh).
# Packages already present are not fetched again.  Runs as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake g++ pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libeigen3-dev nlohmann-json3-dev
  xvfb xauth fonts-liberation fonts-dejavu-core imagemagick x11-utils
  python3 python3-numpy libopenblas0-pthread time clang-format
  dbus-daemon at-spi2-core python3-pyatspi
)
if [ "${1:-}" = "--ci" ]; then
  packages+=(clang libclang-rt-14-dev lintian appstream desktop-file-utils librsvg2-bin file)
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--ci]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
