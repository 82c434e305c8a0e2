# Runs one short benchmark of bench_comms with a temporary folder of its own
# and fails when the run leaves anything behind: in that folder, or in /tmp
# (a scratch folder of bench_comms's own layout, the log under Tarnell/).
#   cmake -DBENCH=<bench_comms> -DSCRATCH=<folder> -P NoLeftovers.cmake
cmake_policy(SET CMP0057 NEW)
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(GLOB before LIST_DIRECTORIES true "/tmp/k32bench-*")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${SCRATCH}"
          "${BENCH}" --benchmark_filter=BM_StatusExchangeTcp --benchmark_min_time=0.01
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "bench_comms failed: ${result}")
endif()
file(GLOB left LIST_DIRECTORIES true "${SCRATCH}/*")
cmake_policy(SET CMP0057 NEW)
file(REMOVE_RECURSE "${SCRATCH}")
file(GLOB after LIST_DIRECTORIES true "/tmp/k32bench-*")
foreach(entry IN LISTS after)
  if(NOT entry IN_LIST before AND IS_DIRECTORY "${entry}/Tarnell")
    list(APPEND left "${entry}")
  endif()
endforeach()
if(left)
  message(FATAL_ERROR "bench_comms left behind: ${left}")
endif()
