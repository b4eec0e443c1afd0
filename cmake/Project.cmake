# Helpers every folder uses to declare what it builds.

# mfd_layer(<target> SOURCES ... [LIBS ...] [PRIVATE_LIBS ...])
# A platform layer or common library: a shared library in bin/ so that every
# deliverable, test and program in a process shares one instance of its state.
# LIBS are the layers below it that its headers use (users inherit them);
# PRIVATE_LIBS its backends (net-snmp, libldap, SQLite, FreeType, dl, ...),
# which no user sees.
function(mfd_layer target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} Threads::Threads
                        PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# mfd_deliverable_library(<name> SOURCES ... [LIBS ...])
# A shared-library deliverable: bin/<name>.so, no "lib" prefix, so that
# LoadLibrary("<name>.dll") finds it. It exports only the names marked
# MFD_EXPORT (platform/base/export.h): hidden visibility, and the version
# script keeps C++ names local, including the standard library's template
# copies, which another library would otherwise bind to and so pin this one
# in memory. tests/exports lists what each deliverable exports.
function(mfd_deliverable_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(version_script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/deliverable.map)
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${version_script})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${version_script})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY MFD_DELIVERABLES ${name})
endfunction()

# mfd_program(<name> SOURCES ... [LIBS ...])
function(mfd_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Threads::Threads)
endfunction()

# mfd_test(<name> SOURCES ... [LIBS ...] [PROPERTIES ...])
# A GoogleTest program; each test case runs as its own ctest test, in its own
# process, with its own registry root, temporary folder and home folder (see
# tests/support/test_main.cc). A test may run MFD_TEST_TIMEOUT seconds: about
# twice what the slowest ordinary test takes under ctest -j on a loaded
# machine. A program with slower tests names its own limit (PROPERTIES
# TIMEOUT n).
set(MFD_TEST_TIMEOUT 60)
function(mfd_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mfd_test_main
                        GTest::gtest GTest::gmock Threads::Threads)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${MFD_TEST_TIMEOUT} ${ARG_PROPERTIES})
endfunction()

# mfd_bench(<name> SOURCES ... [LIBS ...])
# A Google Benchmark program, built by the default preset, never run as a test.
function(mfd_bench name)
  if(NOT MFD_BENCHMARKS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark
                        Threads::Threads)
endfunction()

# mfd_fuzz(<name> SOURCES ... [LIBS ...] CORPUS <dir> [SECONDS n])
# A fuzz target defining LLVMFuzzerTestOneInput. Under the fuzz preset it is a
# libFuzzer program (target "fuzzers" builds them all). Under the other presets
# it links a replay main that runs the seed corpus as an ordinary test, and a
# second test runs the libFuzzer build in MFD_FUZZ_BIN_DIR for a few seconds
# when it exists.
set(MFD_FUZZ_BIN_DIR "" CACHE PATH
    "Folder of the fuzz preset's libFuzzer programs (empty: no libFuzzer runs)")
function(mfd_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 15)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Threads::Threads)
  if(MFD_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
    return()
  endif()
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fuzz_replay_main.cc)
  add_test(NAME ${name}.replay COMMAND ${name} ${ARG_CORPUS})
  if(NOT MFD_FUZZ_BIN_DIR)
    return()
  endif()
  add_test(NAME ${name}.libfuzzer
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/run_fuzzer.sh
            ${MFD_FUZZ_BIN_DIR}/${name} ${ARG_CORPUS} ${ARG_SECONDS})
  math(EXPR limit "${ARG_SECONDS} + 60")
  set_tests_properties(${name}.libfuzzer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${limit})
endfunction()

# mfd_add_subdirs(): adds every immediate subfolder that has a CMakeLists.txt,
# so that folders shared by several components need no edits when one joins.
function(mfd_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child})
      mfd_add_folder(${CMAKE_CURRENT_SOURCE_DIR}/${child})
    endif()
  endforeach()
endfunction()

# MFD_ONLY: an optional list of folders (relative to the source root) that
# limits the build to them, their subfolders and the folders above them, for
# working on a few parts of the tree, e.g.
#   cmake --preset asan -DMFD_ONLY="platform/win32;platform/registry;tests/support"
set(MFD_ONLY "" CACHE STRING "Build only these folders (empty: everything)")

function(mfd_add_folder dir)
  if(NOT EXISTS ${dir}/CMakeLists.txt)
    return()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  set(wanted TRUE)
  if(MFD_ONLY)
    set(wanted FALSE)
    foreach(only IN LISTS MFD_ONLY)
      string(FIND "${only}/" "${rel}/" at_start)
      string(FIND "${rel}/" "${only}/" below)
      if(at_start EQUAL 0 OR below EQUAL 0)
        set(wanted TRUE)
      endif()
    endforeach()
  endif()
  if(wanted)
    add_subdirectory(${dir})
  endif()
endfunction()
