#!/usr/bin/env bash
# Times Setup's step-by-step removal of release 1.9 whose folder holds 5,000 files in 50 folders
# against `cmd /c rd /s /q` of an identical tree, under Wine, each on a fresh tree, in pairs
# (default 5); prints each pair's times, the medians and the ratio of the medians (Setup / rd).
# Not part of the tests. Builds the real programs first (preset win32, no tests run).
#   scripts/bench-removal.sh [--pairs N] [--windows win7|xp] [--folders F] [--files N]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset win32 >/dev/null
cmake --build --preset win32 >/dev/null
exec sh tests/e2e/wine_host.sh python3 tests/e2e/bench_removal.py \
  --paths build/win32/tests/e2e/e2e_paths.json "$@"
