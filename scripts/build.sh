#!/usr/bin/env bash
# Installs what the build needs (Debian packages), then configures and builds
# into build/. Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev fonts-dejavu-core
  liblog4cxx-dev
  libserialport-dev
  libsodium-dev
  googletest libgtest-dev libbenchmark-dev
  nasm binutils-h8300-hms libunicorn-dev
  poppler-utils ccache lld
  # the sources of the Turkish locale that the letter case tests generate
  locales
)
# Callers add what their build needs (K32_EXTRA_PACKAGES="clang ...").
read -r -a EXTRA <<<"${K32_EXTRA_PACKAGES:-}"
PACKAGES+=("${EXTRA[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build}
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout are hashed relative to it and the build folder
  # is left out, so a clone in another folder hits the cache of this one.
  # The precompiled headers need the two sloppiness entries to be cached.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=1
  # Depend mode: a miss runs the compiler alone, not the preprocessor first,
  # so a cold cache costs next to nothing.
  export CCACHE_DEPEND=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
fi
cmake -S . -B "$BUILD_DIR" -G Ninja "${LAUNCHER[@]}" ${CMAKE_ARGS:-} >/dev/null
# K32_JOBS limits the build's parallel jobs where several builds share a machine.
# K32_BUILD_TARGETS builds only those targets (and what they need).
read -r -a TARGETS <<<"${K32_BUILD_TARGETS:-}"
cmake --build "$BUILD_DIR" -j "${K32_JOBS:-$(nproc)}" ${TARGETS[@]:+--target "${TARGETS[@]}"}
