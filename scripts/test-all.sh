#!/usr/bin/env bash
# Runs every test: the host unit tests (plain, under AddressSanitizer and under
# ThreadSanitizer) and the real programs' checks and Wine end-to-end tests from the win32 build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in host host-asan host-tsan win32; do
  echo "=== $preset"
  cmake --workflow --preset "$preset"
done
