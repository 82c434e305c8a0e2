#!/usr/bin/env bash
# Builds Korvane32 with its tests (installing what they need) and runs them.
#   ./test.sh             the normal build (build/), the whole suite
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build
#                         (build-asan/) of every test that needs no window
#                         system (the Qt-free libraries, the link, RTU tools
#                         and monitor tests, the fuzz corpus replay); CI runs
#                         this after the whole normal suite
#   ./test.sh --sanitize-all  the same build, the whole suite
#   ./test.sh --sanitize-part  the same build of only the fuzz corpus replay
#                         and the link and RTU tools tests (the part a CI
#                         run has time for)
#   ./test.sh --tsan      ThreadSanitizer build (build-tsan/) of the tests
#                         whose workers and observers run on several threads
# A sanitizer report fails the test that raised it, and a compiler warning in
# the project's own files fails the build (./run.sh only shows it).
set -euo pipefail
cd "$(dirname "$0")"

MODE=${1:-}
TESTS=()
case "$MODE" in
  "") ;;
  --sanitize)
    export BUILD_DIR=${BUILD_DIR:-build-asan}
    export CMAKE_ARGS="${CMAKE_ARGS:-} -DK32_SANITIZE=ON -DK32_BUILD_BENCH=OFF"
    export K32_BUILD_TARGETS="k32_core_checks"
    CORE_ONLY=1
    ;;
  --sanitize-all)
    export BUILD_DIR=${BUILD_DIR:-build-asan}
    export CMAKE_ARGS="${CMAKE_ARGS:-} -DK32_SANITIZE=ON -DK32_BUILD_BENCH=OFF"
    ;;
  --sanitize-part)
    export BUILD_DIR=${BUILD_DIR:-build-asan}
    export CMAKE_ARGS="${CMAKE_ARGS:-} -DK32_SANITIZE=ON -DK32_BUILD_BENCH=OFF"
    export K32_BUILD_TARGETS="fuzz_replay comms_tests rtutools_tests"
    TESTS=(-L '^(fuzz_replay|comms_tests|rtutools_tests)$')
    ;;
  --tsan)
    export BUILD_DIR=${BUILD_DIR:-build-tsan}
    export CMAKE_ARGS="${CMAKE_ARGS:-} -DK32_TSAN=ON -DK32_BUILD_BENCH=OFF"
    # Exchanges from workers, the link's statistics read and reset beside
    # them, the comms picture and progress windows fed from them, polling
    # windows beside a download, a poll's exchange that an event loop steps
    # ended by another thread's conversation, the loop's posts from other
    # threads, the compile window's lines, the analyser's capture thread, the
    # event log and download workers, and the program's end cancelling what
    # waits on a silent RTU from another thread.
    export K32_BUILD_TARGETS="monitor_tests shell_gui_tests compiler_gui_tests comms_tests platform_gui_tests rtutools_tests"
    TESTS=(-R '^([A-Za-z]+/)?(Exchange|CancelledLink|LinkStatistics|TcpRoad|TransferGuard|TransferGuardExits|CommsPicture|ProgressDialog|PollingBase|PollOverTheLoop|PollOverTcp|DownloadWhilePolling|LadderMonitor|CompileWindow|QtEventPump|QtEventLoopTest|Analyser|EventLogUpload|DriverDownloadRun|DialSiteTest|FirmwareDownload)\.')
    ;;
  *) echo "usage: $0 [--sanitize | --sanitize-all | --sanitize-part | --tsan]" >&2; exit 2 ;;
esac
export CMAKE_ARGS="${CMAKE_ARGS:-} -DK32_WERROR=ON"

# The tests are listed at build time by running them, so the options hold
# for the build too. Leaks are checked; third-party ones are suppressed by
# library name (scripts/lsan.supp).
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1"

started=$(date +%s)
scripts/build.sh
built=$(date +%s)
echo "build (${BUILD_DIR:-build}): $((built - started)) s"
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-build}"
# The configure step wrote which programs' labels make up the core tests.
if [ -n "${CORE_ONLY:-}" ]; then TESTS=(-L "$(cat core-tests.label)"); fi
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 300 "${TESTS[@]}" || status=$?
echo "tests (${BUILD_DIR:-build}): $(($(date +%s) - built)) s"
if [ -z "$MODE" ]; then
  # The tests whose numbers or system reasons depend on the desktop's
  # language, once more under German (a comma is its decimal mark; the
  # Turkish letter case has tests of its own). GUI programs take the
  # language from LANG as the program does.
  ../scripts/desktop-locale.sh de_DE
  again=$(date +%s)
  LANG=de_DE.UTF-8 LC_ALL='' ctest --output-on-failure -j "$(nproc)" --timeout 300 \
    -R '^(TypedNumber|PcSetupModel|PcSetupDialog|ConfigDialogModel|GetParameter|OutputDialogs|Startup|ProjectWindow|SiteView|SiteCompile|EventLogWindow)\.' ||
    status=$?
  echo "tests under de_DE.UTF-8: $(($(date +%s) - again)) s"
fi
exit "$status"
