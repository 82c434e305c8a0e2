# Precompiled headers for the windows' code. Parsing Qt's headers was most of
# the time of every file there; the first such target precompiles them once
# (with the standard library headers most files use) and the others reuse it.
# Qt makes all its users position-independent, so their flags agree.
#
# Test programs take a precompiled header of their own: they are compiled
# unoptimised, which a header precompiled at -O2 does not serve. Theirs holds
# GoogleTest and the standard library (and Qt for the programs of windows):
# parsing those was a third of a test batch's time, more under the sanitizers.
# It is made by a target of one empty file with the test programs' flags
# (tests/CMakeLists.txt), since a target that reuses a header waits for the
# whole target that made it.
#
# k32_precompile_headers_everywhere() walks every target of the tree; it runs
# once, at the end of the top-level CMakeLists. Test programs mark themselves
# with the target property K32_TEST_PROGRAM.

set(K32_PCH_STD
  <algorithm> <array> <cstdint> <cstdio> <cstring> <filesystem> <functional>
  <map> <memory> <optional> <string> <string_view> <vector>)
set(K32_PCH_QT
  <QApplication> <QDialog> <QDialogButtonBox> <QFormLayout> <QKeyEvent>
  <QLabel> <QLineEdit> <QPushButton> <QTimer> <QVBoxLayout>)
set(K32_PCH_TEST <gtest/gtest.h>)

# Whether a target's compile sees Qt's headers: it links Qt itself, or a
# library whose usage requirements carry Qt (link-only dependencies do not).
function(k32_sees_qt target first out)
  get_property(known GLOBAL PROPERTY _K32_SEES_QT_${target} SET)
  if(known AND NOT first)
    get_property(v GLOBAL PROPERTY _K32_SEES_QT_${target})
    set(${out} ${v} PARENT_SCOPE)
    return()
  endif()
  set(libs)
  get_target_property(type ${target} TYPE)
  if(first AND NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND libs ${own})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND libs ${iface})
  endif()
  set(result OFF)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "LINK_ONLY")
      continue()
    endif()
    if(lib MATCHES "^Qt6::")
      set(result ON)
      break()
    endif()
    if(TARGET ${lib} AND lib MATCHES "^k32_")
      k32_sees_qt(${lib} OFF sub)
      if(sub)
        set(result ON)
        break()
      endif()
    endif()
  endforeach()
  if(NOT first)
    set_property(GLOBAL PROPERTY _K32_SEES_QT_${target} ${result})
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Which precompiled header a target takes (empty: none). A library or program
# of the windows with a few files takes the Qt one ("qt"); elsewhere a
# precompiled standard library costs about what it saves. Every test program
# takes a test one: "test-qt" where its files see Qt (their flags carry Qt's
# position-independent code), "test" elsewhere.
function(_k32_takes_pch target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(test ${target} K32_TEST_PROGRAM)
  if(test)
    k32_sees_qt(${target} ON qt)
    if(qt)
      set(${out} test-qt PARENT_SCOPE)
    else()
      set(${out} test PARENT_SCOPE)
    endif()
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  # A program of one or two files gains less than a reuse costs to set up.
  if(count LESS 3)
    return()
  endif()
  k32_sees_qt(${target} ON qt)
  if(qt)
    set(${out} qt PARENT_SCOPE)
  endif()
endfunction()

function(_k32_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _k32_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(k32_precompile_headers_everywhere)
  if(NOT K32_PCH)
    return()
  endif()
  set(headers_qt ${K32_PCH_STD} ${K32_PCH_QT})
  set(headers_test ${K32_PCH_STD} ${K32_PCH_TEST})
  set(headers_test-qt ${K32_PCH_STD} ${K32_PCH_TEST} ${K32_PCH_QT})
  foreach(kind test test-qt)
    get_property(donor GLOBAL PROPERTY K32_PCH_DONOR_${kind})
    if(donor)
      set(donor_${kind} ${donor})
      target_precompile_headers(${donor} PRIVATE ${headers_${kind}})
    endif()
  endforeach()
  _k32_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    _k32_takes_pch(${target} kind)
    if(NOT kind)
      continue()
    endif()
    # The first target of a kind precompiles its headers, the others reuse them.
    if(DEFINED donor_${kind})
      target_precompile_headers(${target} REUSE_FROM ${donor_${kind}})
    else()
      set(donor_${kind} ${target})
      target_precompile_headers(${target} PRIVATE ${headers_${kind}})
    endif()
  endforeach()
endfunction()

# The program's own libraries and programs are compiled in batches of eight
# files too (see tests/CMakeLists.txt). Files whose file-local names clash with
# a neighbour's are compiled alone.
set(K32_SOURCES_COMPILED_ALONE
  source/config/tables/RtuTypes.cpp
  source/comms/KorvaneV2CommsLadder.cpp source/comms/KorvaneV2CommsSource.cpp
  source/site/VariableRecord.cpp
  source/config/MemoryUsage.cpp source/config/NetListModel.cpp source/config/IOPointsListModel.cpp
  source/compiler/x86/X86InstructionForms.cpp source/compiler/h8s/H8sRungConditions.cpp
  source/compiler/x86/X86RtuComms.cpp source/compiler/x86/X86TextAndImages.cpp
  source/compiler/x86/X86OperandAddressing.cpp source/platform/ExchangeAway.cpp source/compiler/h8s/H8sOperandAccess.cpp
  source/config/gui/KorvaneIOPointsList.cpp source/config/gui/KorvaneMemoryCfgDlg.cpp
  source/config/gui/KorvaneVariablesList.cpp
  source/siteview/ConfigUpload.cpp source/siteview/DownloadModuleBlocks.cpp source/siteview/RtuParameterItems.cpp
  source/monitor/FreeFormTemplate.cpp source/monitor/ModulePage.cpp source/monitor/ModuleSlotTable.cpp
  source/monitor/MultiIOPages.cpp source/monitor/PicoBoardPages.cpp source/siteview/gui/KorvaneSiteViewLogic.cpp
  source/monitor/Gl31ModulePage.cpp source/monitor/RegisterFormat.cpp
  source/rtutools/DriversInfo.cpp source/rtutools/DriversInfoCommand.cpp source/rtutools/EventLogRecords.cpp
  source/rtutools/RedundancyDownload.cpp source/rtutools/RtuClockCommand.cpp source/rtutools/gui/RtuCommandsGui.cpp)
# Libraries whose files each keep helpers of the same names (one dialog family
# per file), compiled file by file.
set(K32_COMPILED_FILE_BY_FILE k32_instructions)

function(k32_compile_in_batches)
  if(NOT K32_UNITY)
    return()
  endif()
  _k32_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(test ${target} K32_TEST_PROGRAM)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR test OR target IN_LIST K32_COMPILED_FILE_BY_FILE)
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(src IN LISTS sources)
      get_filename_component(absolute ${src} ABSOLUTE BASE_DIR ${dir})
      file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${absolute})
      if(path IN_LIST K32_SOURCES_COMPILED_ALONE)
        set_property(SOURCE ${absolute} TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
