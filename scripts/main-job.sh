#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine (as root): installs what the builds need, builds
# the host build and the real programs, checks the programs' files, and shows Setup at work
# under Wine: a machine with release 2.0.5 installed by the Windows Installer, Setup run there,
# its debug lines, the earlier release gone and the new one installed; then a machine with
# release 1.9 made by hand (program running, logon task, folder, shortcut, Uninstall entry),
# removed by Setup step by step before the new release is installed.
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
echo "=== Setup at work under Wine"
e2e=(sh tests/e2e/wine_host.sh python3 tests/e2e/e2e.py --paths build/win32/tests/e2e/e2e_paths.json)
"${e2e[@]}" make-prefix
"${e2e[@]}" show
