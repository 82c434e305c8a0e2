#!/usr/bin/env bash
# Builds Korvane32 (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh
exec build/korvane32 "$@"
