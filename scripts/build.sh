#!/usr/bin/env bash
# Installs what the build needs (Debian packages), then configures and builds
# into build/. Used by run.sh and test.sh.
#   K32_SYNTAX_ONLY=1: instead of building, every file of the project (Qt's
#   generated ones left out), in the build's batches (K32_UNITY), goes through
#   the compiler with its build flags and -fsyntax-only: its warnings and
#   errors in a fraction of a build's time, and nothing ccache could keep
#   (CI's clang pass over the whole tree).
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
# A clang build brings clang; callers add what else their build needs
# (K32_EXTRA_PACKAGES="libclang-rt-dev ...").
case "${CXX:-}" in *clang++*) PACKAGES+=(clang) ;; esac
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
if [ -n "${K32_SYNTAX_ONLY:-}" ]; then
  # Nothing is linked, so moc need not wait for the libraries a target
  # links; and nothing is written that ccache could keep.
  CMAKE_ARGS="${CMAKE_ARGS:-} -DCMAKE_AUTOGEN_ORIGIN_DEPENDS=OFF"
elif command -v ccache >/dev/null; then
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
if [ -n "${K32_SYNTAX_ONLY:-}" ]; then
  source=$PWD
  cd "$BUILD_DIR"
  build=$PWD
  # The precompiled headers first: the files' commands read them.
  mapfile -t headers < <(ninja -t targets all | sed -n 's/^\(.*\.[gp]ch\): .*/\1/p')
  ((${#headers[@]} == 0)) || ninja "${headers[@]}" >/dev/null
  # Each compile command of a file of the checkout outside the build folder
  # or of a batch of them (K32_UNITY), once per file, without its dependency
  # file and object: Qt's generated files are left out.
  ninja -t commands all |
    awk -v src="$source/" -v out="$build/" '$(NF - 1) == "-c" && !seen[$NF]++ &&
      ((index($NF, src) == 1 && index($NF, out) != 1) || $NF ~ /\/Unity\/unity_[0-9]+_cxx\.cxx$/)' |
    sed -E 's/ -MD -MT [^ ]+ -MF [^ ]+//; s/ -o [^ ]+ -c / -fsyntax-only -c /' >syntax-commands.txt
  echo "syntax pass: $(wc -l <syntax-commands.txt) files"
  tr '\n' '\0' <syntax-commands.txt | xargs -0 -r -n 1 -P "${K32_JOBS:-$(nproc)}" sh -c
  exit
fi
# K32_JOBS limits the build's parallel jobs where several builds share a machine.
# K32_BUILD_TARGETS builds only those targets (and what they need).
read -r -a TARGETS <<<"${K32_BUILD_TARGETS:-}"
cmake --build "$BUILD_DIR" -j "${K32_JOBS:-$(nproc)}" ${TARGETS[@]:+--target "${TARGETS[@]}"}
