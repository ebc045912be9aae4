#!/usr/bin/env bash
# Installs what the builds and tests need on a fresh Debian 12 machine (as root).
# Quick when everything is already there.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev g++-mingw-w64-i686 binutils-mingw-w64-i686
          wine wine32:i386 msitools wixl python3)
missing=()
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
