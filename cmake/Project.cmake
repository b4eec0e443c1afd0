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

# mfd_test(<name> SOURCES ... [LIBS ...] [PROPERTIES ...] [OWN_UI_BACKEND])
# A GoogleTest program; each test case runs as its own ctest test, in its own
# process, with its own registry root, temporary folder and home folder (see
# tests/support/test_main.cc). A test may run MFD_TEST_TIMEOUT seconds: about
# twice what the slowest ordinary test takes under ctest -j on a loaded
# machine. A program with slower tests names its own limit (PROPERTIES
# TIMEOUT n).
# A program whose process holds the dialog framework (it links platform_ui,
# directly, through a component or through a library it loads) runs under the
# recording backend (tests/support/recording_backend.h), which fails a test
# when a window changes without a change notice. OWN_UI_BACKEND: the program
# installs its backend itself (the rendering backend on a virtual display, or
# one of its own).
set(MFD_TEST_TIMEOUT 60)
function(mfd_test name)
  cmake_parse_arguments(ARG "OWN_UI_BACKEND" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(NOT ARG_OWN_UI_BACKEND)
    set_property(GLOBAL APPEND PROPERTY MFD_RECORDED_UI_TESTS ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mfd_test_main
                        GTest::gtest GTest::gmock Threads::Threads)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${MFD_TEST_TIMEOUT} ${ARG_PROPERTIES})
endfunction()

# The targets `target` links and loads, itself included: what it links
# (privately or not), what those link, and the libraries it was made to
# depend on (loaded at run time).
function(_mfd_linked_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    list(APPEND seen ${item})
    set(next)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
      get_target_property(values ${item} ${property})
      if(values)
        list(APPEND next ${values})
      endif()
    endforeach()
    foreach(dependency IN LISTS next)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dependency "${dependency}")
      if(NOT TARGET "${dependency}")
        continue()
      endif()
      get_target_property(type ${dependency} TYPE)
      if(NOT type STREQUAL "EXECUTABLE")
        list(APPEND queue ${dependency})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Run once the whole tree is configured: links the recording backend's
# installer into each test program that holds the dialog framework and did
# not say OWN_UI_BACKEND. One that runs the rendering backend must say it.
function(_mfd_link_recording_backend)
  if(NOT TARGET recording_backend_install OR NOT TARGET platform_ui)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY MFD_RECORDED_UI_TESTS)
  set(on_screen)
  foreach(test IN LISTS tests)
    _mfd_linked_closure(${test} linked)
    if("platform_ui_wx" IN_LIST linked)
      list(APPEND on_screen ${test})
    elseif("platform_ui" IN_LIST linked)
      target_link_libraries(${test} PRIVATE recording_backend_install)
    endif()
  endforeach()
  if(on_screen)
    list(JOIN on_screen ", " names)
    message(FATAL_ERROR "These tests link the rendering backend and must say OWN_UI_BACKEND "
                        "in their mfd_test(): ${names}")
  endif()
endfunction()
cmake_language(DEFER CALL _mfd_link_recording_backend)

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
