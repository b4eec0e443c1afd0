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
  # A layer stays loaded once loaded, as the system's own libraries do: an
  # in-process server that brought it in and unloads must not take the
  # layer's threads, state and thread-local blocks along.
  target_link_options(${target} PRIVATE -Wl,-z,nodelete)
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

# mfd_program_exports(<target> <version script>)
# A program that, like a deliverable library, exports only what its version
# script names (tests/exports checks it). Where the sanitizer runtime is
# linked into programs (clang), the program must also export the runtime's
# entry points and interceptors (malloc, free, ...), which the libraries it
# loads call: the script is completed with the runtime's list of them, and
# MFD_SANITIZER_RUNTIME_NAMES names a file of those names for the check.
set(MFD_SANITIZER_RUNTIME_NAMES "")
set(runtime "")
if(MFD_SANITIZE)
  set(runtime asan)
elseif(MFD_THREAD_SANITIZE)
  set(runtime tsan)
endif()
if(runtime AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                  OUTPUT_VARIABLE runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(runtime_names)
  foreach(syms libclang_rt.${runtime}-x86_64.a.syms libclang_rt.${runtime}_cxx-x86_64.a.syms)
    file(STRINGS ${runtime_dir}/${syms} lines REGEX "^ *[^{}].*;$")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^ *([^;]*);$" "\\1" name "${line}")
      list(APPEND runtime_names ${name})
    endforeach()
  endforeach()
  list(JOIN runtime_names "\n" names_text)
  set(MFD_SANITIZER_RUNTIME_NAMES ${CMAKE_BINARY_DIR}/sanitizer_runtime.names)
  file(WRITE ${MFD_SANITIZER_RUNTIME_NAMES} "${names_text}\n")
endif()
function(mfd_program_exports target script)
  set(used ${script})
  if(MFD_SANITIZER_RUNTIME_NAMES)
    file(READ ${script} text)
    file(STRINGS ${MFD_SANITIZER_RUNTIME_NAMES} names)
    list(JOIN names "; " names_text)
    string(REPLACE "global:" "global: ${names_text};" text "${text}")
    set(used ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(WRITE ${used} "${text}")
  endif()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON LINK_DEPENDS ${used})
  target_link_options(${target} PRIVATE -Wl,--version-script=${used})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
endfunction()

# mfd_test(<name> SOURCES ... [LIBS ...] [PROPERTIES ...] [OWN_UI_BACKEND])
# A GoogleTest program; its tests run in ctest tests of a few tests each (one
# process a batch, see _mfd_add_test_batches), each test with its own registry
# root, temporary folder and home folder (see tests/support/test_main.cc).
# A test may run MFD_TEST_TIMEOUT seconds: about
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

# MFD_TEST_FOLDERS: an optional list of folders (relative to the source root);
# when set, only the test programs of these folders and their subfolders are
# listed for ctest, and target "listed_tests" builds just them and what they
# link and load. The others are defined, not built by default. The thread
# sanitizer's preset runs the tests of the threaded code this way.
set(MFD_TEST_FOLDERS "" CACHE STRING "List and build only these folders' tests (empty: all)")
add_custom_target(listed_tests)
function(_mfd_test_folder_listed out)
  set(listed TRUE)
  if(MFD_TEST_FOLDERS)
    set(listed FALSE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(folder IN LISTS MFD_TEST_FOLDERS)
      string(FIND "${rel}/" "${folder}/" at)
      if(at EQUAL 0)
        set(listed TRUE)
      endif()
    endforeach()
  endif()
  set(${out} ${listed} PARENT_SCOPE)
endfunction()

function(mfd_test name)
  cmake_parse_arguments(ARG "OWN_UI_BACKEND" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _mfd_test_code(${name})
  if(NOT ARG_OWN_UI_BACKEND)
    set_property(GLOBAL APPEND PROPERTY MFD_RECORDED_UI_TESTS ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mfd_test_main
                        GTest::gtest GTest::gmock Threads::Threads)
  target_precompile_headers(${name} REUSE_FROM mfd_test_headers)
  # On-screen programs run on the default build only (test preset "screen"):
  # the sanitizer builds define them, for the targets that name them, but
  # neither builds nor lists them.
  list(FIND ARG_PROPERTIES screen screen_at)
  if((MFD_SANITIZE OR MFD_THREAD_SANITIZE) AND screen_at GREATER_EQUAL 1)
    math(EXPR label_at "${screen_at} - 1")
    list(GET ARG_PROPERTIES ${label_at} key)
    if(key STREQUAL "LABELS")
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
      return()
    endif()
  endif()
  _mfd_test_folder_listed(listed)
  if(NOT listed)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  add_dependencies(listed_tests ${name})
  _mfd_add_test_batches(${name} "${ARG_PROPERTIES}")
endfunction()

# Registers the program's tests with ctest in batches of MFD_TEST_BATCH, each
# batch one process (cmake/test_batches.cmake), listed when ctest runs after
# the program changed. A batch may run its tests' time limits added up.
set(MFD_TEST_BATCH 8)
function(_mfd_add_test_batches name properties)
  set(timeout ${MFD_TEST_TIMEOUT})
  list(FIND properties TIMEOUT at)
  if(at GREATER_EQUAL 0)
    math(EXPR value_at "${at} + 1")
    list(GET properties ${value_at} timeout)
    list(REMOVE_AT properties ${at} ${value_at})
  endif()
  set(batches ${CMAKE_CURRENT_BINARY_DIR}/${name}_batches.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  set(quoted "")
  foreach(part IN LISTS properties)
    string(APPEND quoted " [==[${part}]==]")
  endforeach()
  file(GENERATE OUTPUT ${include} CONTENT
"set(program [==[$<TARGET_FILE:${name}>]==])
set(batches [==[${batches}]==])
if(NOT EXISTS \"\${program}\")
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
else()
  if(NOT EXISTS \"\${batches}\" OR \"\${program}\" IS_NEWER_THAN \"\${batches}\"
     OR [==[${include}]==] IS_NEWER_THAN \"\${batches}\")
    include([==[${CMAKE_SOURCE_DIR}/cmake/test_batches.cmake]==])
    mfd_write_test_batches(PROGRAM \"\${program}\" NAME [==[${name}]==] OUTPUT \"\${batches}\"
      BATCH ${MFD_TEST_BATCH} TIMEOUT ${timeout} PROPERTIES${quoted})
  endif()
  include(\"\${batches}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# How a test program's own code is compiled: its sources in one unit (the
# test framework's headers and templates are then compiled once, not once per
# file), and as test code (below).
function(_mfd_test_code target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  _mfd_test_optimisation(${target})
endfunction()

# Test code (test programs, their helpers, peers and servers, fuzz replays)
# is, in an optimised build, optimised only as far as debugging allows: the
# code under test keeps the preset's flags, and a test's own code gains
# nothing from -O2 but compile time.
function(_mfd_test_optimisation target)
  get_target_property(done ${target} MFD_TEST_CODE)
  if(NOT done)
    set_target_properties(${target} PROPERTIES MFD_TEST_CODE ON)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og -g1>)
  endif()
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

# Run once the whole tree is configured: the targets of test folders (tests/
# and every */tests/) are test code; sources compile in units (below); and
# with clang, every target of three or more units precompiles the standard
# library's headers its sources use most, which halves their compile time
# there. (GCC gains nothing from a precompiled header this size, and test
# programs compile as one unit.)
set(MFD_PRECOMPILED_STD_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <map> <memory> <mutex> <optional> <string> <string_view> <thread>
  <utility> <vector>)
# One precompiled header for every test program (mfd_test reuses it): parsing
# the test framework's headers was most of a small test program's compile.
# Built as a test program is, so that its flags are theirs.
add_executable(mfd_test_headers ${CMAKE_SOURCE_DIR}/tests/support/precompiled_test_headers.cc)
_mfd_test_code(mfd_test_headers)
target_link_libraries(mfd_test_headers PRIVATE GTest::gtest GTest::gmock Threads::Threads)
target_precompile_headers(mfd_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>
                          ${MFD_PRECOMPILED_STD_HEADERS})

function(_mfd_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _mfd_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
# Every other target of two or more C++ sources compiles in units of up to
# MFD_UNITY_BATCH sources, so that shared headers (the toolkit's most of all)
# are read once a unit, not once a source: names private to a source file must
# differ from those of its library's other sources. A source that keeps a
# name another one uses too (the address-book pages' kTitleText and kLabels)
# is left out of the units (source property SKIP_UNITY_BUILD_INCLUSION).
set(MFD_UNITY_BATCH 8)
function(_mfd_tune_compiles)
  _mfd_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    if(rel MATCHES "(^|/)tests(/|$)")
      _mfd_test_optimisation(${target})
    endif()
    get_target_property(unity ${target} UNITY_BUILD)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cc|cpp)$")
    list(LENGTH sources count)
    if(NOT unity AND count GREATER_EQUAL 2)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                            UNITY_BUILD_BATCH_SIZE ${MFD_UNITY_BATCH})
    endif()
    math(EXPR units "(${count} + ${MFD_UNITY_BATCH} - 1) / ${MFD_UNITY_BATCH}")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT unity AND units GREATER_EQUAL 3)
      target_precompile_headers(${target} PRIVATE ${MFD_PRECOMPILED_STD_HEADERS})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _mfd_tune_compiles)

# Run once the whole tree is configured: every target's folder, whether it is
# test code, and the targets it links, for the layering check (cmake/check_layering.py, test
# "layering.tree").
function(_mfd_record_links)
  _mfd_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    set(linked "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      if(type STREQUAL "INTERFACE_LIBRARY" AND property STREQUAL "LINK_LIBRARIES")
        continue()
      endif()
      get_target_property(names ${target} ${property})
      foreach(name IN LISTS names)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" name "${name}")
        if(TARGET ${name})
          list(APPEND linked ${name})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES linked)
    # Test programs and their helpers may link anything, wherever declared.
    set(kind code)
    get_target_property(test_code ${target} MFD_TEST_CODE)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "(^|/)tests/")
    if(test_code OR sources)
      set(kind test)
    endif()
    string(APPEND lines "${target}\t${rel}\t${kind}\t${linked}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layering_links.txt "${lines}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _mfd_record_links)

# Target "deliverables": every library and program but test code (tests,
# their peers and helpers, fuzz replays, benchmarks), which is what
# scripts/run builds before the main job.
add_custom_target(deliverables)
function(_mfd_collect_deliverables)
  _mfd_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(NOT type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$" OR excluded)
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    get_target_property(test_code ${target} MFD_TEST_CODE)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "(^|/)tests/")
    if(test_code OR sources OR rel MATCHES "^(tests|bench)(/|$)")
      continue()
    endif()
    add_dependencies(deliverables ${target})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _mfd_collect_deliverables)

# mfd_bench(<name> SOURCES ... [LIBS ...])
# A Google Benchmark program, built with MFD_BENCHMARKS (the default preset)
# only when asked for: `cmake --build --preset bench` builds target
# "benchmarks". Never run as a test.
function(mfd_bench name)
  if(NOT MFD_BENCHMARKS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark
                        Threads::Threads)
  add_dependencies(benchmarks ${name})
endfunction()

# mfd_fuzz(<name> SOURCES ... [LIBS ...] CORPUS <dir> [SECONDS n])
# A fuzz target defining LLVMFuzzerTestOneInput. <name> links a replay main
# that runs the seed corpus as an ordinary test (<name>.replay). With
# MFD_FUZZ (the asan preset) the same sources also build <name>_libfuzzer,
# a libFuzzer program on the sanitizer build's libraries, whose LIBS are
# instrumented for its coverage; test <name>.libfuzzer runs it for a few
# seconds.
function(mfd_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 5)
  endif()
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_replay_main.cc)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Threads::Threads)
  _mfd_test_optimisation(${name})
  _mfd_test_folder_listed(listed)
  if(NOT listed)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  add_dependencies(listed_tests ${name})
  add_test(NAME ${name}.replay COMMAND ${name} ${ARG_CORPUS})
  if(NOT MFD_FUZZ)
    return()
  endif()
  add_executable(${name}_libfuzzer ${ARG_SOURCES})
  target_link_libraries(${name}_libfuzzer PRIVATE ${ARG_LIBS} Threads::Threads)
  target_compile_options(${name}_libfuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(${name}_libfuzzer PRIVATE -fsanitize=fuzzer)
  foreach(lib IN LISTS ARG_LIBS)
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      if(NOT imported)
        set_property(TARGET ${lib} APPEND PROPERTY COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
      endif()
    endif()
  endforeach()
  add_test(NAME ${name}.libfuzzer
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/run_fuzzer.sh
            $<TARGET_FILE:${name}_libfuzzer> ${ARG_CORPUS} ${ARG_SECONDS})
  math(EXPR limit "${ARG_SECONDS} + 60")
  set_tests_properties(${name}.libfuzzer PROPERTIES TIMEOUT ${limit})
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
