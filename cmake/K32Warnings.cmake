# Qt's generated files are Qt's code, not ours: a warning there is shown but
# does not fail the build, as one in the project's own files does under
# K32_WERROR (top-level CMakeLists). Their -Wno-error follows the target's -Werror on the
# command line. No .ui files are used (AUTOUIC is off).

# These generated `sources` warn without failing.
function(k32_warn_only)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -Wno-error)
endfunction()

# moc's output of each target: one file the target's autogen step writes.
# Resources go through qt_add_resources, whose outputs the CMakeLists that
# adds them passes to k32_warn_only. Runs once, at the end of the top-level
# CMakeLists, when every target exists.
function(k32_generated_files_warn_only)
  _k32_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(dir ${target} BINARY_DIR)
    set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_OPTIONS -Wno-error)
  endforeach()
endfunction()
