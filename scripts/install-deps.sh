#!/usr/bin/env bash
# Installs what the builds and tests need on a fresh Debian 12 machine (as root).
# Quick when everything is already there.
#   host builds:   cmake, ninja, g++, GoogleTest and gmock
#   win32 build:   the mingw-w64 cross compiler for 32-bit Windows (its win32 thread model)
#                  and its binutils (windres for the resources); python3 draws the icons and
#                  checks the built programs
#   Wine tests:    32-bit Wine, and msitools/wixl to make small Windows Installer packages
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev
          g++-mingw-w64-i686 g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 python3
          wine wine32:i386 msitools wixl)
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
