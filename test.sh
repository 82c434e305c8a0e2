#!/usr/bin/env bash
# Builds Korvane32 with its tests (installing what they need) and runs them.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-build}"
# A test that fails is run once more: link tests wait on real sockets with
# short reply time-outs, and a busy machine can miss one; a real fault fails twice.
ctest --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2
