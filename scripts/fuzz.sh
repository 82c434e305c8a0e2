#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, into build-fuzz/) and runs each for a while on
# its seed corpus. Any crash, leak, time-out or undefined behaviour fails.
#
#   scripts/fuzz.sh [--seconds N] [--jobs J] [--replay] [--no-build] [--list] [target...]
#
# N seconds per target (default 30), J targets at once (default 1); no target
# names: all of them, and the build then takes every library the fuzz build
# has (all that need no window system). --replay runs each target once over
# every file of its seed corpus instead of fuzzing (CI's check that the
# targets build with clang and still take their corpus). New inputs go to
# build-fuzz/corpus/<target>, reports and the failing inputs to
# build-fuzz/artifacts/; the committed corpus is only read. Each run's last
# lines (executions per second, coverage) are printed as "<target>: ...".
# BUILD_DIR (default build-fuzz) and CMAKE_ARGS go to scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=30
JOBS=1
LIST=0
BUILD=1
REPLAY=0
TARGETS=()
while (($#)); do
  case "$1" in
    --seconds) SECONDS_PER_TARGET=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    --list) LIST=1; shift ;;
    --replay) REPLAY=1; shift ;;
    --no-build) BUILD=0; shift ;;
    *) TARGETS+=("$1"); shift ;;
  esac
done

ALL=($(sed -n 's/^k32_add_fuzz_target(\([a-z0-9_]*\) .*/\1/p' fuzz/CMakeLists.txt))
if ((LIST)); then printf '%s\n' "${ALL[@]}"; exit 0; fi
BUILD_TARGETS=""
if ((${#TARGETS[@]})); then BUILD_TARGETS="${TARGETS[*]/#/fuzz_}"; else TARGETS=("${ALL[@]}"); fi
export BUILD_DIR=${BUILD_DIR:-build-fuzz}

if ((BUILD)); then
  # Warnings fail here as in ./test.sh: clang warns where GCC does not.
  K32_EXTRA_PACKAGES="libclang-rt-dev llvm" CC=clang CXX=clang++ \
    CMAKE_ARGS="-DK32_FUZZ=ON -DK32_WERROR=ON ${CMAKE_ARGS:-}" K32_BUILD_TARGETS="$BUILD_TARGETS" scripts/build.sh
fi

mkdir -p "$BUILD_DIR/artifacts" "$BUILD_DIR/logs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"

# Each file of the seed corpus once; a crash, leak or undefined behaviour fails.
replay_one() {
  local target=$1
  local log="$BUILD_DIR/logs/$target.log"
  local inputs
  mapfile -t inputs < <(find "fuzz/corpus/$target" -type f | sort)
  # No input at all would start fuzzing without end.
  if ((${#inputs[@]} == 0)); then echo "$target: FAILED, no seed inputs"; return 1; fi
  if "$BUILD_DIR/fuzz_$target" -timeout=10 -rss_limit_mb=2048 "${inputs[@]}" >"$log" 2>&1; then
    echo "$target: ok (${#inputs[@]} seed inputs)"
  else
    echo "$target: FAILED, see $log"
    grep -E 'ERROR|SUMMARY|runtime error|Running:' "$log" | tail -5 | sed 's/^/  /'
    return 1
  fi
}

run_one() {
  local target=$1
  if ((REPLAY)); then replay_one "$target"; return; fi
  local work="$BUILD_DIR/corpus/$target"
  mkdir -p "$work"
  local log="$BUILD_DIR/logs/$target.log"
  if "$BUILD_DIR/fuzz_$target" "$work" "fuzz/corpus/$target" \
      -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$target-" >"$log" 2>&1; then
    local stats
    stats=$(grep -E '^#[0-9]+.*(DONE|pulse)' "$log" | tail -1 | sed 's/^#/runs /')
    echo "$target: ok ($stats)"
  else
    echo "$target: FAILED, see $log"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -5 | sed 's/^/  /'
    return 1
  fi
}

failed=0
running=0
pids=()
for target in "${TARGETS[@]}"; do
  run_one "$target" &
  pids+=($!)
  if ((${#pids[@]} >= JOBS)); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
