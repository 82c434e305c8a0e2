#!/usr/bin/env bash
# Builds Korvane32 (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
# Only what the program needs (korvane32 brings its login library) and the
# simulated RTU; ./test.sh builds the tests and benchmarks. A warning is shown
# but does not stop the build: another compiler or version may warn where the
# one CI uses does not, and ./test.sh and CI fail on it.
CMAKE_ARGS="${CMAKE_ARGS:-} -DK32_WERROR=OFF" K32_BUILD_TARGETS="korvane32 rtusim" scripts/build.sh
exec build/korvane32 "$@"
