#!/usr/bin/env bash
# Installs what the builds and tests need on a fresh Debian 12 machine (as root).
# Quick when everything is already there.
#   host builds:   cmake, ninja, g++, GoogleTest and gmock
#   win32 build:   the mingw-w64 cross compiler for 32-bit Windows (its win32 thread model)
#                  and its binutils (windres for the resources); python3 draws the icons and
#                  checks the built programs
#   Wine tests:    32-bit Wine, and msitools/wixl to make small Windows Installer packages
#   fuzz targets:  clang and its run-time libraries (libFuzzer and the sanitizers)
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev
          clang libclang-rt-14-dev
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

# A kernel without 32-bit emulation runs Wine's 32-bit programs only under qemu-i386
# (tests/e2e/wine_host.sh): QEMU 9 or later, from the backports of the Debian release in use,
# and the 64-bit wineserver.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1 || grep -qs qemu-i386 /proc/sys/fs/binfmt_misc/*; then
  qemu_version=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null || echo 0)
  if ! dpkg --compare-versions "$qemu_version" ge 1:9 || ! [ -x /usr/lib/wine/wineserver64 ]; then
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    if ! apt-get indextargets --format '$(RELEASE)' | grep -qx "$codename-backports"; then
      mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' | awk -v s="$codename" '$2 == s {print $1; exit}')
      echo "deb $mirror $codename-backports main" >/etc/apt/sources.list.d/backports.list
      apt-get update -q
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      "qemu-user/$codename-backports" wine64
  fi
fi
