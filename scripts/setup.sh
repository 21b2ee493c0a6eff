#!/usr/bin/env bash
# Installs what building, testing and running need on a fresh Debian machine (as root, or with
# sudo). Idempotent, and quiet when nothing is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkgconf
  qt6-base-dev qt6-svg-dev fonts-liberation fonts-dejavu-core
  libjpeg62-turbo-dev pxlib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth python3 python3-dbfread
  librsvg2-bin poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
