#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine (as root): installs what the builds need, builds
# the host build and the real programs, and checks the programs' files.
# The programs: build/win32/Setup.exe and build/win32/Launcher.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in host win32; do
  echo "=== build $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
done
echo "=== check the programs' files"
ctest --preset win32 -L pe
